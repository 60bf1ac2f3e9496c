// A document field as the two-way value of an input piece: reads go through the
// field binding's converter (tracked or not), writes through `Scene::edit`. A
// refused write shows the scene's notice and leaves the field as stored.
// UI thread only.
#pragma once

#include <memory>

#include "tavrin/scene/document_reads.hpp"
#include "yat/reactive/value_binding.hpp"

namespace tavrin {

template <class T>
class FieldValueBinding final : public yat::reactive::ValueBinding<T> {
public:
    explicit FieldValueBinding(FieldBinding<T> field) : field_(std::move(field)) {}
    T get() const override { return read_field(field_, Tracking::tracked); }
    T get_untracked() const override { return read_field(field_, Tracking::untracked); }
    void set(T value) const override { (void)write_field(field_, std::move(value)); }

private:
    FieldBinding<T> field_;
};

// A binding cell over the field, owned by the current owner.
template <class T>
yat::reactive::BindingCell<T> field_binding_cell(FieldBinding<T> field) {
    std::shared_ptr<yat::reactive::ValueBinding<T>> binding = std::make_shared<FieldValueBinding<T>>(std::move(field));
    return yat::reactive::make_binding_cell(std::move(binding));
}

}  // namespace tavrin
