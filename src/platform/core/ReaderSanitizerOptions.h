#pragma once
// Included once by the main file of each reader program (ChildServer.h), never by a library: in a
// build with the address sanitizer, a job ends as in the program's build. An allocation past its
// memory limit fails (and the job says so) instead of aborting, and a crash ends it on its signal.

#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options();
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1:handle_segv=0:handle_abort=0";
}
#endif
