// Props values handed to the tree: a piece's own props record, identified by type.
//
// `create_node` borrows the props (`PropsRef`; the tree copies what it needs),
// `update_props` takes an owned update (`BoxedProps`). The tree and the backend ask
// for the concrete type and decode it by the node's kind.
#pragma once

#include <memory>
#include <typeinfo>
#include <utility>

namespace yat::core {

class PropsRef {
public:
    PropsRef() noexcept = default;  // no props
    template <class T>
    static PropsRef of(const T& value) noexcept {
        PropsRef ref;
        ref.value_ = &value;
        ref.type_ = &typeid(T);
        return ref;
    }

    bool empty() const noexcept { return value_ == nullptr; }
    const std::type_info& type() const noexcept { return value_ ? *type_ : typeid(void); }
    template <class T>
    const T* get() const noexcept {
        return value_ && *type_ == typeid(T) ? static_cast<const T*>(value_) : nullptr;
    }

private:
    const void* value_ = nullptr;
    const std::type_info* type_ = nullptr;
};

class BoxedProps {
public:
    BoxedProps() noexcept = default;  // no props
    template <class T>
    static BoxedProps make(T value) {
        BoxedProps boxed;
        boxed.box_ = std::make_unique<Holder<T>>(std::move(value));
        return boxed;
    }

    bool empty() const noexcept { return box_ == nullptr; }
    const std::type_info& type() const noexcept { return box_ ? box_->type() : typeid(void); }
    template <class T>
    T* get() noexcept {
        return box_ && box_->type() == typeid(T) ? &static_cast<Holder<T>*>(box_.get())->value : nullptr;
    }
    template <class T>
    const T* get() const noexcept {
        return box_ && box_->type() == typeid(T) ? &static_cast<const Holder<T>*>(box_.get())->value : nullptr;
    }
    // A borrowed view of the value, as `create_node` takes it.
    PropsRef ref() const noexcept { return box_ ? box_->ref() : PropsRef(); }

private:
    struct Base {
        virtual ~Base() = default;
        virtual const std::type_info& type() const noexcept = 0;
        virtual PropsRef ref() const noexcept = 0;
    };
    template <class T>
    struct Holder final : Base {
        explicit Holder(T v) : value(std::move(v)) {}
        const std::type_info& type() const noexcept override { return typeid(T); }
        PropsRef ref() const noexcept override { return PropsRef::of(value); }
        T value;
    };
    std::unique_ptr<Base> box_;
};

}  // namespace yat::core
