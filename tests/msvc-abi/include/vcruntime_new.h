// Stand-in for Visual C++'s vcruntime_new.h: std::nothrow_t, std::align_val_t
// and the forms of operator new and delete.  The replaceable ones are defined
// by the runtime shim (runtime.cpp); the placement forms here.
#pragma once

#include <vcruntime.h>

extern "C++" {

namespace std {
struct nothrow_t {
    explicit nothrow_t() = default;
};
extern const nothrow_t nothrow;
enum class align_val_t : size_t {};
}  // namespace std

[[nodiscard]] void* __CRTDECL operator new(size_t size);
[[nodiscard]] void* __CRTDECL operator new(size_t size, const std::nothrow_t&) noexcept;
[[nodiscard]] void* __CRTDECL operator new[](size_t size);
[[nodiscard]] void* __CRTDECL operator new[](size_t size, const std::nothrow_t&) noexcept;
void __CRTDECL operator delete(void* block) noexcept;
void __CRTDECL operator delete(void* block, const std::nothrow_t&) noexcept;
void __CRTDECL operator delete[](void* block) noexcept;
void __CRTDECL operator delete[](void* block, const std::nothrow_t&) noexcept;
void __CRTDECL operator delete(void* block, size_t size) noexcept;
void __CRTDECL operator delete[](void* block, size_t size) noexcept;

[[nodiscard]] void* __CRTDECL operator new(size_t size, std::align_val_t alignment);
[[nodiscard]] void* __CRTDECL operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept;
[[nodiscard]] void* __CRTDECL operator new[](size_t size, std::align_val_t alignment);
[[nodiscard]] void* __CRTDECL operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept;
void __CRTDECL operator delete(void* block, std::align_val_t alignment) noexcept;
void __CRTDECL operator delete(void* block, std::align_val_t alignment, const std::nothrow_t&) noexcept;
void __CRTDECL operator delete[](void* block, std::align_val_t alignment) noexcept;
void __CRTDECL operator delete[](void* block, std::align_val_t alignment, const std::nothrow_t&) noexcept;
void __CRTDECL operator delete(void* block, size_t size, std::align_val_t alignment) noexcept;
void __CRTDECL operator delete[](void* block, size_t size, std::align_val_t alignment) noexcept;

#define __PLACEMENT_NEW_INLINE
[[nodiscard]] inline void* __CRTDECL operator new(size_t, void* where) noexcept { return where; }
inline void __CRTDECL operator delete(void*, void*) noexcept {}
#define __PLACEMENT_VEC_NEW_INLINE
[[nodiscard]] inline void* __CRTDECL operator new[](size_t, void* where) noexcept { return where; }
inline void __CRTDECL operator delete[](void*, void*) noexcept {}

}  // extern "C++"
