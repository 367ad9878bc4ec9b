// One small owning wrapper per Windows handle kind: non-copyable, movable.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <oleauto.h>

#include <string>
#include <utility>

namespace pellaro {

// Traits give the handle type, its empty value and how to close it.
template <typename Traits>
class UniqueHandle {
    using T = typename Traits::Type;

public:
    UniqueHandle() = default;
    explicit UniqueHandle(T value) : value_(value) {}
    ~UniqueHandle() { reset(); }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& other) noexcept : value_(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) {
            reset();
            value_ = other.release();
        }
        return *this;
    }

    T get() const { return value_; }
    explicit operator bool() const { return value_ != Traits::Empty(); }
    T release() { return std::exchange(value_, Traits::Empty()); }
    void reset(T value = Traits::Empty()) {
        if (value_ != Traits::Empty()) Traits::Close(value_);
        value_ = value;
    }

private:
    T value_ = Traits::Empty();
};

#define PELLARO_HANDLE_TRAITS(Name, HandleType, EmptyValue, CloseCall) \
    struct Name {                                                      \
        using Type = HandleType;                                       \
        static Type Empty() { return EmptyValue; }                     \
        static void Close(Type h) { CloseCall(h); }                    \
    }

PELLARO_HANDLE_TRAITS(KernelTraits, HANDLE, nullptr, CloseHandle);
PELLARO_HANDLE_TRAITS(FindTraits, HANDLE, INVALID_HANDLE_VALUE, FindClose);
PELLARO_HANDLE_TRAITS(ChangeNotificationTraits, HANDLE, INVALID_HANDLE_VALUE,
                      FindCloseChangeNotification);
PELLARO_HANDLE_TRAITS(FileTraits, HANDLE, INVALID_HANDLE_VALUE, CloseHandle);
PELLARO_HANDLE_TRAITS(RegKeyTraits, HKEY, nullptr, RegCloseKey);
PELLARO_HANDLE_TRAITS(ModuleTraits, HMODULE, nullptr, FreeLibrary);
PELLARO_HANDLE_TRAITS(GdiTraits, HGDIOBJ, nullptr, DeleteObject);
PELLARO_HANDLE_TRAITS(IconTraits, HICON, nullptr, DestroyIcon);
PELLARO_HANDLE_TRAITS(ImageListTraits, HIMAGELIST, nullptr, ImageList_Destroy);
PELLARO_HANDLE_TRAITS(MenuTraits, HMENU, nullptr, DestroyMenu);
#undef PELLARO_HANDLE_TRAITS

using KernelHandle = UniqueHandle<KernelTraits>;                    // empty is null
using FindHandle = UniqueHandle<FindTraits>;                        // empty is INVALID_HANDLE_VALUE
using ChangeNotification = UniqueHandle<ChangeNotificationTraits>;  // INVALID_HANDLE_VALUE
using FileHandle = UniqueHandle<FileTraits>;                        // empty is INVALID_HANDLE_VALUE
using RegKey = UniqueHandle<RegKeyTraits>;
using ModuleHandle = UniqueHandle<ModuleTraits>;
using GdiObject = UniqueHandle<GdiTraits>;
using IconHandle = UniqueHandle<IconTraits>;
using ImageList = UniqueHandle<ImageListTraits>;
using MenuHandle = UniqueHandle<MenuTraits>;  // a loaded menu not owned by a window

// Balances a CoInitialize on every way out.
class ComScope {
public:
    ComScope() : result_(CoInitialize(nullptr)) {}
    ~ComScope() {
        if (SUCCEEDED(result_)) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    HRESULT result_;
};

// Owns one reference to a COM interface.
template <typename T>
class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() {
        if (pointer_) pointer_->Release();
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    T* operator->() const { return pointer_; }
    T* get() const { return pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }
    // For the functions that hand out a new reference.
    void** out() { return reinterpret_cast<void**>(&pointer_); }
    T** put() { return &pointer_; }

private:
    T* pointer_ = nullptr;
};

// Owns a BSTR: one made from wide text, or one a call handed back.
class Bstr {
public:
    Bstr() = default;
    explicit Bstr(const std::wstring& text) : value_(SysAllocString(text.c_str())) {}
    ~Bstr() { SysFreeString(value_); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    BSTR get() const { return value_; }
    // For a call that hands one back; the one held before is freed.
    BSTR* out() {
        SysFreeString(value_);
        value_ = nullptr;
        return &value_;
    }
    std::wstring Text() const {
        return value_ ? std::wstring(value_, SysStringLen(value_)) : std::wstring();
    }

private:
    BSTR value_ = nullptr;
};

}  // namespace pellaro
