#pragma once

#include <cstring>
#include <new>

namespace SkinUI {

// An object bound to one of its member functions taking (void*) and answering
// bool, so that a control can call back into code that does not derive from
// it. The concrete kind is CDelegate; lists reach it through Clone and
// Execute only.
class CDelegateBase {
public:
    // A member-function pointer cannot become a data pointer, so the base
    // keeps its bytes: enough to tell two bound functions apart.
    struct FunctionBits {
        unsigned char bytes[2 * sizeof(void*)];
    };

    CDelegateBase(void* object, const FunctionBits& function);
    CDelegateBase(const CDelegateBase& other);
    CDelegateBase& operator=(const CDelegateBase&) = delete;
    virtual ~CDelegateBase();

    // A heap copy of the same concrete delegate; null when allocation fails.
    virtual CDelegateBase* Clone() const = 0;
    virtual bool Execute(void* param) = 0;

    bool Call(void* param);
    // Same object and same function.
    bool SameTarget(const CDelegateBase& other) const;

protected:
    void* BoundObject() const;
    const FunctionBits& BoundFunction() const;

private:
    void* object_;
    FunctionBits function_;
};

// O is the bound object's class, T the class that declares the function (O
// itself or one of its bases).
template <class O, class T>
class CDelegate : public CDelegateBase {
public:
    using Fn = bool (T::*)(void*);

    CDelegate(O* object, Fn function) : CDelegateBase(object, BitsOf(function)) {}

    CDelegateBase* Clone() const override {
        return new (std::nothrow) CDelegate(*this);
    }

    bool Execute(void* param) override {
        Fn function;
        std::memcpy(&function, BoundFunction().bytes, sizeof(function));
        return (static_cast<O*>(BoundObject())->*function)(param);
    }

private:
    static FunctionBits BitsOf(Fn function) {
        static_assert(sizeof(Fn) == sizeof(FunctionBits), "member-function pointers are two words here");
        FunctionBits bits;
        std::memcpy(bits.bytes, &function, sizeof(function));
        return bits;
    }
};

}  // namespace SkinUI
