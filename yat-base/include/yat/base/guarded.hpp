// A borrow-checked cell: any number of readers or one writer at a time.
//
// The counter is 0 when free, n for n readers, -1 while written. A conflicting
// borrow is a programming error (re-entrant access to state that is being changed)
// and panics instead of handing out a second alias. Single-threaded: the cells hold
// per-thread records; nothing here is atomic.
//
// Walk a cell through a named guard (`auto rows = cell.read(); for (... : *rows)`):
// a guard made in a range-for header ends before the body runs with g++ 12, which
// lacks C++23's lifetime extension there, and the walk would go unguarded.
#pragma once

#include <source_location>
#include <utility>

#include "yat/base/panic.hpp"

namespace yat {

template <class T>
class Guarded {
public:
    template <class... Args>
    explicit Guarded(Args&&... args) : value_(std::forward<Args>(args)...) {}
    Guarded(const Guarded&) = delete;
    Guarded& operator=(const Guarded&) = delete;

    class ReadGuard {
    public:
        explicit ReadGuard(Guarded& cell) : cell_(&cell) { ++cell_->borrows_; }
        ReadGuard(ReadGuard&& other) noexcept : cell_(std::exchange(other.cell_, nullptr)) {}
        ReadGuard& operator=(ReadGuard&&) = delete;
        ~ReadGuard() { if (cell_) --cell_->borrows_; }
        const T& operator*() const { return cell_->value_; }
        const T* operator->() const { return &cell_->value_; }

    private:
        Guarded* cell_;
    };

    class WriteGuard {
    public:
        explicit WriteGuard(Guarded& cell) : cell_(&cell) { cell_->borrows_ = -1; }
        WriteGuard(WriteGuard&& other) noexcept : cell_(std::exchange(other.cell_, nullptr)) {}
        WriteGuard& operator=(WriteGuard&&) = delete;
        ~WriteGuard() { if (cell_) cell_->borrows_ = 0; }
        T& operator*() const { return cell_->value_; }
        T* operator->() const { return &cell_->value_; }

    private:
        Guarded* cell_;
    };

    ReadGuard read(std::source_location where = std::source_location::current()) {
        if (borrows_ < 0) panic("already mutably borrowed", where);
        return ReadGuard(*this);
    }
    WriteGuard write(std::source_location where = std::source_location::current()) {
        if (borrows_ != 0) panic(borrows_ < 0 ? "already mutably borrowed" : "already borrowed", where);
        return WriteGuard(*this);
    }

    bool is_borrowed() const noexcept { return borrows_ != 0; }
    int borrow_count() const noexcept { return borrows_; }

private:
    T value_;
    int borrows_ = 0;
};

}  // namespace yat
