#pragma once

#include <atomic>
#include <cstddef>
#include <utility>

namespace eng {

// Intrusive reference count shared by every engine object. A new object starts with one
// reference, owned by whoever called `new`; `RefPtr::adopt` takes that reference over.
class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain() { ++refs_; }
    // Drops one reference; the object deletes itself when none is left.
    void release() {
        if (--refs_ == 0) delete this;
    }
    int referenceCount() const { return refs_; }

    // Objects alive right now (all Ref subclasses): a cheap leak check for tests.
    static long liveCount() { return live_; }

protected:
    Ref() { ++live_; }
    virtual ~Ref() { --live_; }

private:
    int refs_ = 1;
    static inline std::atomic<long> live_{0};
};

// Smart pointer over a Ref: copies retain, destruction releases.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    // Shares ownership of an existing object (retains it).
    RefPtr(T* p) : p_(p) {
        if (p_) p_->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U>
    RefPtr(const RefPtr<U>& o) : RefPtr(static_cast<T*>(o.get())) {}
    template <class U>
    RefPtr(RefPtr<U>&& o) noexcept : p_(o.detach()) {}
    ~RefPtr() {
        if (p_) p_->release();
    }
    RefPtr& operator=(RefPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }

    // Takes over the reference that `new` gave the object (no retain).
    static RefPtr adopt(T* p) {
        RefPtr r;
        r.p_ = p;
        return r;
    }
    // Gives up ownership without releasing.
    T* detach() { return std::exchange(p_, nullptr); }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    operator T*() const { return p_; }

private:
    T* p_ = nullptr;
};

// `new T(args...)` owned by a RefPtr.
template <class T, class... Args>
RefPtr<T> makeRef(Args&&... args) {
    return RefPtr<T>::adopt(new T(std::forward<Args>(args)...));
}

}  // namespace eng
