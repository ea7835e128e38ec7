#pragma once
// Fibers: a function run on a stack of its own in slices, on the thread that resumes it. A
// fiber runs from fiber_resume until it calls fiber_yield or its function returns; nothing
// runs at the same time, so a fiber and its resumer share data without atomics or locks.
// POSIX ucontext natively, emscripten's fibers in the browser (linked with -sASYNCIFY). Only
// the thread that started a fiber resumes it. A fiber is freed only once its function has
// returned: its stack may hold records whose ends have not run. No SDL.

#include <cstddef>

struct Fiber; // the fiber module's own

constexpr size_t FIBER_STACK_BYTES = size_t(1) << 20; // enough for the deepest search

Fiber* fiber_start(void (*entry)(void* data), void* data,
                   size_t stack_bytes); // a fiber that will run entry(data) from its first
                                        // resume; null without memory for its stack
bool fiber_resume(Fiber* fiber);        // runs it until it yields or returns: true once its
                                        // function has returned (then at once)
void fiber_yield();                     // from inside a fiber: back to its resumer, until the
                                        // next resume
bool fiber_done(const Fiber* fiber);    // its function has returned
bool fiber_inside();                    // this code runs inside a fiber
void fiber_free(Fiber* fiber);          // frees a fiber whose function has returned, or null
