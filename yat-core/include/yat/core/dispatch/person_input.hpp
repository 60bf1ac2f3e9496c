// A person's input, told apart from the program's own work.
//
// An event is a person's input when its kind is one that a person's gesture, key or
// command produces (`is_person_input`) and it is posted from outside the program's
// own work: while no dispatch runs and the tree is free, as a control reports a click
// or a script injects one. The same kinds posted while the dispatcher runs or the
// tree is borrowed are the program's: a handler or an effect posting, or a control
// reporting what the program set on it (a row selected after a create, a field
// focused). A person's input is in progress from its post through the dispatch it
// starts, everything that follows from it there included, up to the route published
// after its effects; the route published as that dispatch begins changed before the
// input and is not part of it. What the program does by itself, its start-up, a
// posted task, a window closing, is no person's input.
//
// UI thread only. The trap: work a handler posts for a later turn runs outside the
// input that asked for it.
//
//     if (core::person_input_in_progress()) record(route);
#pragma once

#include "yat/core/events/native_event.hpp"

namespace yat::core {

// Whether a person's gesture, key or command produces events of this kind; sizes,
// focus, scrolling, lifecycle and image reports are the platform's.
bool is_person_input(const NativeEvent& event);

// Whether an event posted now comes from the program's own work: the dispatcher
// runs or the tree is borrowed.
bool program_at_work();

// Whether a person's input is being handled now.
bool person_input_in_progress();

// Makes what runs in its life a person's input: a request made for a person that
// reaches the program without an event, as an automation driver's choice of a menu
// item or a route.
class PersonInputScope {
public:
    PersonInputScope();
    ~PersonInputScope();
    PersonInputScope(const PersonInputScope&) = delete;
    PersonInputScope& operator=(const PersonInputScope&) = delete;

private:
    bool previous_;
};

}  // namespace yat::core
