// QUORVEXIA_TARGET_CLONES("avx2", "default"): the function is compiled once
// per instruction set listed and the loader picks the best one the processor
// has. Sanitizer builds compile only the default: the loader runs the
// picking resolver before a sanitizer's runtime is set up, and an
// instrumented resolver crashes there. Every clone computes the same
// results, so the tests hold for either.
#pragma once

#ifdef QUORVEXIA_SANITIZED
#define QUORVEXIA_TARGET_CLONES(...)
#else
#define QUORVEXIA_TARGET_CLONES(...) __attribute__((target_clones(__VA_ARGS__)))
#endif
