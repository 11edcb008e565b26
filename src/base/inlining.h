// BUBBLEFINDER_ALWAYS_INLINE: for the few functions of a hot loop whose
// speed depends on being inlined into it, whatever else the compiler's
// budget goes to.
#ifndef BUBBLEFINDER_BASE_INLINING_H_
#define BUBBLEFINDER_BASE_INLINING_H_

#if defined(__GNUC__)
#define BUBBLEFINDER_ALWAYS_INLINE [[gnu::always_inline]] inline
#else
#define BUBBLEFINDER_ALWAYS_INLINE inline
#endif

#endif  // BUBBLEFINDER_BASE_INLINING_H_
