// Fibers on ucontext natively and on emscripten's fibers in the browser. A fiber's function is
// entered through `enter`, which never returns: once the function is back it marks the fiber
// done and switches to the resumer for good, so no backend has to say where a returning context
// goes. Under AddressSanitizer and ThreadSanitizer every switch is announced to the sanitizer,
// which otherwise takes the fiber's stack for a wild one.
#include "fiber/fiber.h"

#include <cassert>
#include <cstdlib>

#ifdef __EMSCRIPTEN__
#include <emscripten/fiber.h>
#else
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>
#endif

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FIBER_ASAN 1
#endif
#if __has_feature(thread_sanitizer)
#define FIBER_TSAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(FIBER_ASAN)
#define FIBER_ASAN 1
#endif
#if defined(__SANITIZE_THREAD__) && !defined(FIBER_TSAN)
#define FIBER_TSAN 1
#endif
#ifdef FIBER_ASAN
#include <sanitizer/common_interface_defs.h>
#endif
#ifdef FIBER_TSAN
#include <sanitizer/tsan_interface.h>
#endif

struct Fiber {
    void (*entry)(void*);
    void* data;
    int done;
    unsigned char* stack; // the lowest address of its stack
    size_t stack_bytes;
#ifdef __EMSCRIPTEN__
    emscripten_fiber_t self;
    emscripten_fiber_t resumer;
    unsigned char* unwound; // asyncify's saved frames: the fiber's, then the resumer's
#else
    ucontext_t self;
    ucontext_t resumer;
    size_t mapped; // the stack's mapping, its guard page included
#endif
#ifdef FIBER_ASAN
    void* fake_self;            // the fiber's fake frames while it is away
    void* fake_resumer;         // the resumer's while the fiber runs
    const void* resumer_bottom; // the resumer's stack, to announce the switch back
    size_t resumer_bytes;
#endif
#ifdef FIBER_TSAN
    void* tsan_self;
    void* tsan_resumer;
#endif
};

namespace {

#ifdef __EMSCRIPTEN__
// Asyncify saves the frames between the fiber's entry and its yield here when it leaves; the
// search's recursion at its deepest needs a few kilobytes of them.
constexpr size_t UNWOUND_BYTES = size_t(256) << 10;
#endif

thread_local Fiber* running = nullptr; // the fiber this thread runs in, or null

// ---- The switch, announced to a sanitizer -------------------------------------------------

// Into the fiber from its resumer.
void switch_in(Fiber& f) {
#ifdef FIBER_ASAN
    __sanitizer_start_switch_fiber(&f.fake_resumer, f.stack, f.stack_bytes);
#endif
#ifdef FIBER_TSAN
    f.tsan_resumer = __tsan_get_current_fiber();
    __tsan_switch_to_fiber(f.tsan_self, 0);
#endif
#ifdef __EMSCRIPTEN__
    emscripten_fiber_init_from_current_context(&f.resumer, f.unwound + UNWOUND_BYTES / 2,
                                               UNWOUND_BYTES / 2);
    emscripten_fiber_swap(&f.resumer, &f.self);
#else
    swapcontext(&f.resumer, &f.self);
#endif
#ifdef FIBER_ASAN
    __sanitizer_finish_switch_fiber(f.fake_resumer, nullptr, nullptr);
#endif
}

// From inside the fiber back to its resumer; `last` when the fiber never runs again.
void switch_out(Fiber& f, bool last) {
#ifdef FIBER_ASAN
    __sanitizer_start_switch_fiber(last ? nullptr : &f.fake_self, f.resumer_bottom,
                                   f.resumer_bytes);
#endif
#ifdef FIBER_TSAN
    __tsan_switch_to_fiber(f.tsan_resumer, 0);
#endif
#ifdef __EMSCRIPTEN__
    emscripten_fiber_swap(&f.self, &f.resumer);
#else
    swapcontext(&f.self, &f.resumer);
#endif
#ifdef FIBER_ASAN
    __sanitizer_finish_switch_fiber(f.fake_self, &f.resumer_bottom, &f.resumer_bytes);
#endif
    (void)last;
}

// The fiber's first frame: its function, then the way back for good.
void enter(Fiber& f) {
#ifdef FIBER_ASAN
    __sanitizer_finish_switch_fiber(nullptr, &f.resumer_bottom, &f.resumer_bytes);
#endif
    f.entry(f.data);
    f.done = 1;
    switch_out(f, true);
    std::abort(); // a finished fiber is never resumed
}

#ifdef __EMSCRIPTEN__
void enter_from_emscripten(void* data) {
    enter(*static_cast<Fiber*>(data));
}
#else
// makecontext passes ints only: the fiber is the one its resumer has just made running.
void enter_from_context() {
    enter(*running);
}

// The fiber's context, to begin at enter_from_context on its own stack.
bool context_make(Fiber& f) {
    if (getcontext(&f.self) != 0) return false;
    f.self.uc_stack.ss_sp = f.stack;
    f.self.uc_stack.ss_size = f.stack_bytes;
    f.self.uc_link = nullptr; // enter never returns
    makecontext(&f.self, enter_from_context, 0);
    return true;
}
#endif

// ---- Stacks -------------------------------------------------------------------------------

bool stack_alloc(Fiber& f, size_t bytes) {
    bytes = (bytes + 15) & ~size_t(15);
#ifdef __EMSCRIPTEN__
    f.stack = static_cast<unsigned char*>(std::aligned_alloc(16, bytes));
    f.unwound = static_cast<unsigned char*>(std::malloc(UNWOUND_BYTES));
    if (f.stack == nullptr || f.unwound == nullptr) {
        std::free(f.stack);
        std::free(f.unwound);
        return false;
    }
#else
    // A page below the stack that nothing may touch: an overflow faults there rather than
    // writing over the heap.
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    bytes = (bytes + page - 1) / page * page;
    void* p =
        mmap(nullptr, bytes + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return false;
    mprotect(p, page, PROT_NONE);
    f.mapped = bytes + page;
    f.stack = static_cast<unsigned char*>(p) + page;
#endif
    f.stack_bytes = bytes;
    return true;
}

void stack_free(Fiber& f) {
#ifdef __EMSCRIPTEN__
    std::free(f.stack);
    std::free(f.unwound);
#else
    munmap(f.stack - (f.mapped - f.stack_bytes), f.mapped);
#endif
}

} // namespace

// ---- Fibers -------------------------------------------------------------------------------

Fiber* fiber_start(void (*entry)(void* data), void* data, size_t stack_bytes) {
    Fiber* f = static_cast<Fiber*>(std::calloc(1, sizeof(Fiber)));
    if (f == nullptr) return nullptr;
    if (!stack_alloc(*f, stack_bytes)) {
        std::free(f);
        return nullptr;
    }
    f->entry = entry;
    f->data = data;
#ifdef __EMSCRIPTEN__
    emscripten_fiber_init(&f->self, enter_from_emscripten, f, f->stack, f->stack_bytes, f->unwound,
                          UNWOUND_BYTES / 2);
#else
    if (!context_make(*f)) {
        stack_free(*f);
        std::free(f);
        return nullptr;
    }
#endif
#ifdef FIBER_TSAN
    f->tsan_self = __tsan_create_fiber(0);
#endif
    return f;
}

bool fiber_resume(Fiber* fiber) {
    assert(fiber != nullptr && running == nullptr); // fibers do not resume fibers
    if (fiber->done) return true;
    running = fiber;
    switch_in(*fiber);
    running = nullptr;
    return fiber->done != 0;
}

void fiber_yield() {
    Fiber* f = running;
    assert(f != nullptr);
    switch_out(*f, false);
}

bool fiber_done(const Fiber* fiber) {
    return fiber->done != 0;
}

bool fiber_inside() {
    return running != nullptr;
}

void fiber_free(Fiber* fiber) {
    if (fiber == nullptr) return;
    assert(fiber->done && running != fiber);
#ifdef FIBER_TSAN
    __tsan_destroy_fiber(fiber->tsan_self);
#endif
    stack_free(*fiber);
    std::free(fiber);
}
