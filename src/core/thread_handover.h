#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// Hand-overs between threads that ThreadSanitizer cannot see. Qt, OpenCV's thread pool and TBB are
// not built with the sanitizer: when they pass work to another thread, or report that it is done,
// through their own futex-based locks, the sanitizer sees no ordering and reports the data handed
// over as raced. Code that hands work over through such a library marks both ends: the sender
// TESSIVO_HANDED_OVER(x) after it has written what it hands over, the receiver TESSIVO_TAKEN_OVER(x)
// before it reads it, with the same address x. Outside sanitizer builds both compile to nothing.
#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#define TESSIVO_HANDED_OVER(address) __tsan_release(const_cast<void*>(static_cast<const void*>(address)))
#define TESSIVO_TAKEN_OVER(address) __tsan_acquire(const_cast<void*>(static_cast<const void*>(address)))
#else
#define TESSIVO_HANDED_OVER(address) ((void)(address))
#define TESSIVO_TAKEN_OVER(address) ((void)(address))
#endif
