#include "yat/core/task/executor.hpp"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "task/task_group.hpp"
#include "yat/base/log.hpp"
#include "yat/base/panic.hpp"
#include "yat/core/runtime/core_record.hpp"
#include "yat/reactive/runtime.hpp"

namespace yat::core {

namespace {

TaskGroup* task_state() { return core_runtime_available() ? &task_group() : nullptr; }

// Removes every occurrence of the id from the re-woken list; true when there was one.
bool take_rewoken(TaskGroup& s, std::uint64_t id) {
    auto rewoken = s.rewoken_tasks.write();
    const auto removed = std::erase(*rewoken, id);
    return removed > 0;
}

// Takes the entry out of the table; the future it held is dropped by the caller,
// after the borrow.
BoxedFuture remove_entry(TaskGroup& s, std::uint64_t id) {
    auto tasks = s.main_tasks.write();
    auto it = tasks->find(id);
    if (it == tasks->end()) return nullptr;
    BoxedFuture future = std::move(it->second);
    tasks->erase(it);
    return future;
}

}  // namespace

std::uint64_t spawn_boxed(BoxedFuture future) {
    TaskGroup* s = task_state();
    if (!s || s->shutting_down) return 0;  // the future is dropped unpolled
    const std::uint64_t id = s->next_task_id++;
    BoxedFuture replaced;
    {
        auto tasks = s->main_tasks.write();
        replaced = std::exchange((*tasks)[id], std::move(future));
    }
    replaced.reset();  // ids are never reused: nothing to drop, but never under the borrow
    poll_main_task(id);
    return id;
}

void poll_main_task(std::uint64_t id) {
    TaskGroup* s = task_state();
    if (!s || s->shutting_down) return;

    BoxedFuture future;
    bool has_entry = false;
    {
        auto tasks = s->main_tasks.write();
        if (auto it = tasks->find(id); it != tasks->end()) {
            has_entry = true;
            future = std::move(it->second);
        }
    }
    if (!future) {
        // Being polled further up the stack: that poll serves the request.
        if (has_entry) s->rewoken_tasks.write()->push_back(id);
        return;
    }

    // A poll that fails leaves nothing behind: without this, the entry would stay
    // without a future, and each later wake would append to a list nobody drains.
    struct RemoveOnFailure {
        TaskGroup* s;
        std::uint64_t id;
        bool armed = true;
        ~RemoveOnFailure() {
            if (!armed) return;
            BoxedFuture stale = remove_entry(*s, id);  // empty: the future is ours
            take_rewoken(*s, id);
        }
    } on_failure{s, id};

    const Waker waker(id);
    Context cx(waker);
    for (;;) {
        if (future->poll(cx)) {
            on_failure.armed = false;
            BoxedFuture entry = remove_entry(*s, id);
            take_rewoken(*s, id);
            return;  // `future`, then `entry` (empty), dropped with no borrow held
        }
        if (!take_rewoken(*s, id)) break;
    }
    on_failure.armed = false;

    {
        auto tasks = s->main_tasks.write();
        if (auto it = tasks->find(id); it != tasks->end()) it->second = std::move(future);
    }
    // Cancelled (or shut down) during the poll: `future` is still ours and is
    // dropped here, after the borrow.
}

void cancel_main_task(std::uint64_t id) {
    TaskGroup* s = task_state();
    if (!s) return;
    BoxedFuture removed = remove_entry(*s, id);
}

bool main_task_alive(std::uint64_t id) {
    TaskGroup* s = task_state();
    return s && s->main_tasks.read()->contains(id);
}

void shutdown_main_tasks() {
    TaskGroup* s = task_state();
    if (!s || std::exchange(s->shutting_down, true)) return;
    std::unordered_map<std::uint64_t, BoxedFuture> old;
    {
        auto tasks = s->main_tasks.write();
        old = std::exchange(*tasks, {});
    }
    s->rewoken_tasks.write()->clear();
    // Each box is taken out and destroyed inside `contain`: a destructor that
    // fails must not stop the others from being dropped.
    for (auto& [id, future] : old) {
        LocalFuture* box = future.release();
        if (!box) continue;
        if (contain([box] { delete box; }))
            YAT_LOG(warn, "yat_core::present", "an async task panicked during shutdown; continuing task cleanup");
    }
}

bool main_tasks_shut_down() noexcept {
    if (!core_runtime_alive()) return true;
    return task_group().shutting_down;
}

void install_main_task_spawner() {
    reactive::install_task_spawner(std::make_shared<const reactive::TaskSpawner>());
}

}  // namespace yat::core
