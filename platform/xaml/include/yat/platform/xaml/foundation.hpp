// Value types, collections and asynchronous operations of the projection's
// foundation namespaces: Point, Size, Rect (floats, as the projection has
// them; layout itself keeps doubles), TimeSpan, Color, IVector and
// IAsyncOperation.
//
// An IVector is a handle: copies share the items, and the handlers of its
// VectorChanged, which every change made through any copy raises once (Clear
// raises one Reset). An IAsyncOperation
// completes on the thread that made it (the UI thread): its completer refuses
// other threads (but the one a test's driver completes a dialog or a pick on
// for it), and a Completed handler set after completion runs at once.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include "yat/platform/xaml/base.hpp"

namespace xaml::Windows::Foundation {

struct Point {
    float X = 0;
    float Y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};
struct Size {
    float Width = 0;
    float Height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};
struct Rect {
    float X = 0;
    float Y = 0;
    float Width = 0;
    float Height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};
using TimeSpan = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;

enum class AsyncStatus : std::int32_t { Started = 0, Completed = 1, Canceled = 2, Error = 3 };

inline constexpr HRESULT E_ILLEGAL_DELEGATE_ASSIGNMENT = static_cast<HRESULT>(0x80000018);

template <class T>
class IAsyncOperation;

namespace detail {
void check_owner_thread(std::thread::id owner);
}

// The producing side of an IAsyncOperation: completes it once, on its thread.
template <class T>
class AsyncCompleter;

template <class T>
class IAsyncOperation {
    struct State {
        std::thread::id thread = std::this_thread::get_id();
        AsyncStatus status = AsyncStatus::Started;
        std::optional<T> result;
        HRESULT error = S_OK;
        std::function<void(const IAsyncOperation&, AsyncStatus)> completed;
    };

public:
    IAsyncOperation(std::nullptr_t) {}
    // A new operation and the one completer that finishes it.
    static std::pair<IAsyncOperation, AsyncCompleter<T>> make();

    AsyncStatus Status() const { return state_->status; }
    // The failure's code once the status is Error; S_OK before.
    HRESULT ErrorCode() const { return state_->error; }
    // Runs at once when the operation has already finished; a second handler throws.
    void Completed(std::function<void(const IAsyncOperation&, AsyncStatus)> handler) const {
        detail::check_owner_thread(state_->thread);
        if (state_->completed) throw hresult_error(E_ILLEGAL_DELEGATE_ASSIGNMENT);
        state_->completed = std::move(handler);
        if (state_->status != AsyncStatus::Started) state_->completed(*this, state_->status);
    }
    // The result; throws the failure, or E_ILLEGAL_METHOD_CALL while still running.
    T GetResults() const {
        detail::check_owner_thread(state_->thread);
        if (state_->status == AsyncStatus::Started) throw hresult_error(E_ILLEGAL_METHOD_CALL);
        if (state_->status != AsyncStatus::Completed) throw hresult_error(state_->error);
        return *state_->result;
    }
    void Cancel() const { finish(AsyncStatus::Canceled, std::nullopt, static_cast<HRESULT>(0x800704C7)); }
    explicit operator bool() const noexcept { return state_ != nullptr; }
    friend bool operator==(const IAsyncOperation& a, const IAsyncOperation& b) { return a.state_ == b.state_; }

private:
    friend class AsyncCompleter<T>;
    explicit IAsyncOperation(std::shared_ptr<State> state) : state_(std::move(state)) {}
    void finish(AsyncStatus status, std::optional<T> result, HRESULT error) const {
        detail::check_owner_thread(state_->thread);
        if (state_->status != AsyncStatus::Started) return;
        state_->status = status;
        state_->result = std::move(result);
        state_->error = error;
        if (auto handler = state_->completed) handler(*this, status);
    }
    std::shared_ptr<State> state_;
};

template <class T>
class AsyncCompleter {
public:
    void complete(T value) const { operation_.finish(AsyncStatus::Completed, std::move(value), S_OK); }
    void fail(HRESULT error) const { operation_.finish(AsyncStatus::Error, std::nullopt, error); }
    const IAsyncOperation<T>& operation() const { return operation_; }

private:
    friend class IAsyncOperation<T>;
    explicit AsyncCompleter(IAsyncOperation<T> operation) : operation_(std::move(operation)) {}
    IAsyncOperation<T> operation_;
};

template <class T>
std::pair<IAsyncOperation<T>, AsyncCompleter<T>> IAsyncOperation<T>::make() {
    IAsyncOperation op(std::make_shared<State>());
    return {op, AsyncCompleter<T>(op)};
}

}  // namespace xaml::Windows::Foundation

namespace xaml::Windows::Foundation::Collections {

template <class T>
class IVector;

enum class CollectionChange : std::int32_t { Reset = 0, ItemInserted = 1, ItemRemoved = 2, ItemChanged = 3 };

class IVectorChangedEventArgs {
public:
    IVectorChangedEventArgs(Collections::CollectionChange change, std::uint32_t index) : change_(change), index_(index) {}
    Collections::CollectionChange CollectionChange() const { return change_; }
    // The changed position; 0 for a Reset.
    std::uint32_t Index() const { return index_; }

private:
    Collections::CollectionChange change_;
    std::uint32_t index_;
};

template <class T>
using VectorChangedEventHandler = std::function<void(const IVector<T>&, const IVectorChangedEventArgs&)>;

// The VectorChanged handlers of one list of items. A store that is only a view
// of items kept elsewhere keeps them there too, so that every view shares them.
template <class T>
struct VectorObservers {
    std::vector<std::pair<std::int64_t, VectorChangedEventHandler<T>>> handlers;
    std::int64_t last_token = 0;
};

// Where an IVector keeps its items: a plain list, or an element's children.
template <class T>
struct VectorStore {
    virtual ~VectorStore() = default;
    // None: the items cannot be watched.
    virtual VectorObservers<T>* observers() { return nullptr; }
    virtual std::uint32_t size() const = 0;
    virtual T get(std::uint32_t index) const = 0;
    virtual void insert(std::uint32_t index, const T& value) = 0;
    virtual void set(std::uint32_t index, const T& value) = 0;
    virtual void remove(std::uint32_t index) = 0;
    // The first index of `value`; a store that makes its items as they are
    // asked for looks only among those it made.
    virtual bool find(const T& value, std::uint32_t& index) const {
        for (std::uint32_t i = 0, n = size(); i < n; ++i)
            if (get(i) == value) {
                index = i;
                return true;
            }
        index = 0;
        return false;
    }
};

template <class T>
struct ListStore final : VectorStore<T> {
    std::vector<T> items;
    VectorObservers<T> changes;
    VectorObservers<T>* observers() override { return &changes; }
    std::uint32_t size() const override { return static_cast<std::uint32_t>(items.size()); }
    T get(std::uint32_t index) const override { return items[index]; }
    void insert(std::uint32_t index, const T& value) override { items.insert(items.begin() + index, value); }
    void set(std::uint32_t index, const T& value) override { items[index] = value; }
    void remove(std::uint32_t index) override { items.erase(items.begin() + index); }
};

template <class T>
class IVector {
public:
    IVector(std::nullptr_t) {}
    explicit IVector(std::shared_ptr<VectorStore<T>> store) : store_(std::move(store)) {}

    std::uint32_t Size() const { return store_->size(); }
    T GetAt(std::uint32_t index) const {
        bounds(index, Size());
        return store_->get(index);
    }
    bool IndexOf(const T& value, std::uint32_t& index) const { return store_->find(value, index); }
    void SetAt(std::uint32_t index, const T& value) const {
        bounds(index, Size());
        store_->set(index, value);
        changed(CollectionChange::ItemChanged, index);
    }
    void InsertAt(std::uint32_t index, const T& value) const {
        bounds(index, Size() + 1);
        store_->insert(index, value);
        changed(CollectionChange::ItemInserted, index);
    }
    void Append(const T& value) const { InsertAt(Size(), value); }
    void RemoveAt(std::uint32_t index) const {
        bounds(index, Size());
        store_->remove(index);
        changed(CollectionChange::ItemRemoved, index);
    }
    void RemoveAtEnd() const {
        if (Size() == 0) throw hresult_error(E_BOUNDS);
        RemoveAt(Size() - 1);
    }
    void Clear() const {
        while (Size() > 0) store_->remove(Size() - 1);
        changed(CollectionChange::Reset, 0);
    }

    // A store that cannot be watched answers a null token and keeps no handler.
    event_token VectorChanged(const VectorChangedEventHandler<T>& handler) const {
        VectorObservers<T>* watched = store_->observers();
        if (watched == nullptr || !handler) return {};
        watched->handlers.emplace_back(++watched->last_token, handler);
        return {watched->last_token};
    }
    void VectorChanged(const event_token& token) const {
        if (VectorObservers<T>* watched = store_->observers())
            std::erase_if(watched->handlers, [&](const auto& entry) { return entry.first == token.value; });
    }

    class iterator {
    public:
        iterator(const IVector* v, std::uint32_t i) : v_(v), i_(i) {}
        T operator*() const { return v_->GetAt(i_); }
        iterator& operator++() {
            ++i_;
            return *this;
        }
        bool operator==(const iterator& o) const { return i_ == o.i_; }

    private:
        const IVector* v_;
        std::uint32_t i_;
    };
    iterator begin() const { return iterator(this, 0); }
    iterator end() const { return iterator(this, Size()); }
    explicit operator bool() const noexcept { return store_ != nullptr; }
    friend bool operator==(const IVector& a, const IVector& b) { return a.store_ == b.store_; }

private:
    // Handlers may add or remove handlers: the ones present when the change
    // happened run, each unless an earlier one removed it.
    void changed(CollectionChange change, std::uint32_t index) const {
        VectorObservers<T>* watched = store_->observers();
        if (watched == nullptr || watched->handlers.empty()) return;
        const IVectorChangedEventArgs args(change, index);
        std::vector<std::int64_t> tokens;
        for (const auto& entry : watched->handlers) tokens.push_back(entry.first);
        for (std::int64_t token : tokens) {
            VectorChangedEventHandler<T> handler;  // a copy: the handler may remove itself
            for (const auto& entry : watched->handlers)
                if (entry.first == token) handler = entry.second;
            if (handler) handler(*this, args);
        }
    }
    static void bounds(std::uint32_t index, std::uint32_t limit) {
        if (index >= limit) throw hresult_error(E_BOUNDS);
    }
    std::shared_ptr<VectorStore<T>> store_;
};

}  // namespace xaml::Windows::Foundation::Collections

namespace xaml {
template <class T>
Windows::Foundation::Collections::IVector<T> single_threaded_vector(std::vector<T> items = {}) {
    auto store = std::make_shared<Windows::Foundation::Collections::ListStore<T>>();
    store->items = std::move(items);
    return Windows::Foundation::Collections::IVector<T>(store);
}
}  // namespace xaml

namespace xaml::Windows::UI {
struct Color {
    std::uint8_t A = 0;
    std::uint8_t R = 0;
    std::uint8_t G = 0;
    std::uint8_t B = 0;
    friend bool operator==(const Color&, const Color&) = default;
};
}  // namespace xaml::Windows::UI

namespace xaml::Windows::Graphics {
struct RectInt32 {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
};
}  // namespace xaml::Windows::Graphics

namespace xaml::Microsoft::UI {
struct WindowId {
    std::uint64_t Value = 0;
    friend bool operator==(const WindowId&, const WindowId&) = default;
};
// The interop of window ids: an id is the window handle's value.
WindowId GetWindowIdFromWindow(HWND window);
HWND GetWindowFromWindowId(WindowId id);
}  // namespace xaml::Microsoft::UI
