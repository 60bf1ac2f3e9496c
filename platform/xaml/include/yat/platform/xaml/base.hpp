// The XAML stand-in's object model, in the shape of the C++ projection the
// shim is written against: reference-counted handles, `hstring`, errors as
// `hresult_error`, boxing and interface queries.
//
// A handle (`xaml::IInspectable` and every class below it) is a counted
// reference to one object; `==` compares identity, a handle made with
// `nullptr` refers to nothing. Objects belong to the thread that made them:
// touching one from another thread throws `hresult_error` RPC_E_WRONG_THREAD.
// The trap: event handlers that capture a handle of the element they are on
// make a cycle; `xaml::testing::release_thread_objects()` (driver.hpp) breaks
// every cycle of the calling thread, so a test ends with nothing leaked.
#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "yat/platform/win32_types.hpp"

namespace xaml {

namespace impl {
struct Node;
using NodePtr = std::shared_ptr<Node>;
// One record per class: its name (as XamlReader and `fail_next` spell it) and its base.
struct ClassInfo {
    const char* name;
    const ClassInfo* base;
};
struct take_node_t {};
inline constexpr take_node_t take_node{};
bool is_a(const Node& node, const ClassInfo& cls);
}  // namespace impl

inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
inline constexpr HRESULT E_BOUNDS = static_cast<HRESULT>(0x8000000B);
inline constexpr HRESULT E_ILLEGAL_METHOD_CALL = static_cast<HRESULT>(0x8000000E);
inline constexpr HRESULT RPC_E_WRONG_THREAD = static_cast<HRESULT>(0x8001010E);
// What XamlReader raises for markup it cannot read.
inline constexpr HRESULT E_XAMLPARSEFAILED = static_cast<HRESULT>(0x802B000A);
// An element that already has a parent was given another.
inline constexpr HRESULT E_ELEMENT_HAS_PARENT = static_cast<HRESULT>(0x800F1000);

// A string of UTF-16 code units, immutable: its copies share one buffer, as
// the system's HSTRING does, so a long text handed from a property to its
// readers and its change handlers is never copied on the way. `replace` edits
// the buffer where it lies only while no copy shares it.
class hstring {
public:
    hstring() = default;
    hstring(const char16_t* text) : hstring(std::u16string(text ? text : u"")) {}
    hstring(std::u16string_view text) : hstring(std::u16string(text)) {}
    hstring(std::u16string text)
        : text_(text.empty() ? nullptr : std::make_shared<std::u16string>(std::move(text))) {}
    const char16_t* c_str() const noexcept { return str().c_str(); }
    std::size_t size() const noexcept { return str().size(); }
    bool empty() const noexcept { return str().empty(); }
    operator std::u16string_view() const noexcept { return str(); }
    const std::u16string& str() const noexcept { return text_ ? *text_ : empty_text(); }
    // The units [at, at + removed) given way to `inserted`, as a new string
    // with the edit would be: a long text typed into a little at a time is not
    // copied at each key while this is the one holder of its buffer.
    void replace(std::size_t at, std::size_t removed, std::u16string_view inserted);
    // Lengths first: the library compares char16_t strings unit by unit whatever
    // their lengths, and a box's whole text is compared with the one it holds.
    friend bool operator==(const hstring& a, const hstring& b) noexcept {
        return a.text_ == b.text_ || (a.size() == b.size() && a.str() == b.str());
    }
    friend std::strong_ordering operator<=>(const hstring& a, const hstring& b) noexcept { return a.str() <=> b.str(); }

private:
    static const std::u16string& empty_text() noexcept {
        static const std::u16string empty;
        return empty;
    }
    // Never shared with a holder that writes: a copy's text is as constant as
    // the type promises, and `replace` writes only an unshared buffer.
    std::shared_ptr<std::u16string> text_;
};
hstring to_hstring(std::string_view utf8);
std::string to_string(std::u16string_view text);

// The projection's error: an HRESULT and its message.
class hresult_error : public std::exception {
public:
    explicit hresult_error(HRESULT code, hstring message = {});
    HRESULT code() const noexcept { return code_; }
    hstring message() const { return message_; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    HRESULT code_;
    hstring message_;
    std::string what_;
};

struct event_token {
    std::int64_t value = 0;
    explicit operator bool() const noexcept { return value != 0; }
    friend bool operator==(const event_token&, const event_token&) = default;
};

class IInspectable {
public:
    IInspectable() = default;
    IInspectable(std::nullptr_t) noexcept {}
    IInspectable(impl::take_node_t, impl::NodePtr node) noexcept : node_(std::move(node)) {}
    explicit operator bool() const noexcept { return node_ != nullptr; }
    friend bool operator==(const IInspectable& a, const IInspectable& b) noexcept { return a.node_ == b.node_; }
    static const impl::ClassInfo& class_info();

    // Empty when the object is not a T.
    template <class T>
    T try_as() const {
        if (node_ && impl::is_a(*node_, T::class_info())) return T(impl::take_node, node_);
        return T(nullptr);
    }
    // Throws E_NOINTERFACE when the object is not a T.
    template <class T>
    T as() const {
        T t = try_as<T>();
        if (!t && node_) throw hresult_error(E_NOINTERFACE);
        return t;
    }
    const impl::NodePtr& node() const noexcept { return node_; }

protected:
    impl::NodePtr node_;
};

// Declares the handle boilerplate of a projected class.
#define YAT_XAML_HANDLE(Name, Base)                                      \
public:                                                                  \
    Name(std::nullptr_t) noexcept : Base(nullptr) {}                     \
    Name(::xaml::impl::take_node_t, ::xaml::impl::NodePtr node) noexcept \
        : Base(::xaml::impl::take_node, std::move(node)) {}              \
    static const ::xaml::impl::ClassInfo& class_info();

// Boxing: a value inside an IInspectable, as IReference<T> carries it.
IInspectable box_value(bool value);
IInspectable box_value(std::int32_t value);
IInspectable box_value(std::int64_t value);
IInspectable box_value(double value);
IInspectable box_value(const hstring& value);
IInspectable box_value(const char16_t* value);
inline IInspectable box_value(const IInspectable& object) { return object; }
template <class E>
requires std::is_enum_v<E> IInspectable box_value(E value) { return box_value(static_cast<std::int32_t>(value)); }
namespace impl {
std::optional<bool> unbox_bool(const IInspectable& box);
std::optional<std::int64_t> unbox_integer(const IInspectable& box);
std::optional<double> unbox_double(const IInspectable& box);
std::optional<hstring> unbox_string(const IInspectable& box);
}  // namespace impl
// Throws E_NOINTERFACE for an empty handle or a box of another type.
template <class T>
T unbox_value(const IInspectable& box) {
    auto need = [](auto got) {
        if (!got) throw hresult_error(E_NOINTERFACE);
        return *got;
    };
    if constexpr (std::is_same_v<T, bool>)
        return need(impl::unbox_bool(box));
    else if constexpr (std::is_same_v<T, double>)
        return need(impl::unbox_double(box));
    else if constexpr (std::is_same_v<T, hstring>)
        return need(impl::unbox_string(box));
    else if constexpr (std::is_enum_v<T> || std::is_integral_v<T>)
        return static_cast<T>(need(impl::unbox_integer(box)));
    else
        return box.as<T>();
}
template <class T>
T unbox_value_or(const IInspectable& box, T fallback) {
    try {
        return box ? unbox_value<T>(box) : fallback;
    } catch (const hresult_error&) {
        return fallback;
    }
}

}  // namespace xaml
