#pragma once

#include <memory>
#include <utility>

// A unit of work. Whoever accepts a unit (the UI-thread dispatcher, a
// dispatcher timer, a worker thread) owns it from then on and releases it
// exactly once: after running it, after skipping it, or when its timer or
// thread stops. Units travel as RunablePtr: an operation that accepts one
// takes it as `RunablePtr&&` and moves from it only when it accepts, so a
// refused unit is still held by the caller's pointer (and a refused
// temporary is released with it).
class Runable {
public:
    Runable() = default;
    Runable(const Runable&) = delete;
    Runable& operator=(const Runable&) = delete;

    // Ends the unit's life; units live on the heap, held by a RunablePtr
    // whose deleter calls this.
    virtual void release() { delete this; }
    virtual ~Runable() = default;
    virtual void run() = 0;
};

// The owning pointer of a unit: ends its life with Runable::release.
struct RunableReleaser {
    void operator()(Runable* unit) const noexcept
    {
        if (unit != nullptr) {
            unit->release();
        }
    }
};
using RunablePtr = std::unique_ptr<Runable, RunableReleaser>;

// Runs a copy of a function object. Lambdas posted to another thread should
// capture values, not references into objects that may be gone by then.
template <typename Function>
class FunctionRunable : public Runable {
public:
    explicit FunctionRunable(Function function) : function_(std::move(function)) {}
    ~FunctionRunable() override = default;
    void run() override { function_(); }

private:
    Function function_;
};

template <typename Function>
RunablePtr makeFunctionRunable(Function function)
{
    return RunablePtr(new FunctionRunable<Function>(std::move(function)));
}

// Calls a member function taking nothing; the object must outlive the unit
// (the owner cancels its posted units or stops its thread before it goes).
template <typename Object>
class MemberFuncRunable : public Runable {
public:
    using Method = void (Object::*)();

    MemberFuncRunable(Object* object, Method method) : object_(object), method_(method) {}
    ~MemberFuncRunable() override = default;
    void run() override { (object_->*method_)(); }

private:
    Object* object_;
    Method method_;
};

template <typename Object>
RunablePtr makeMemberFuncRunable(Object* object, void (Object::*method)())
{
    return RunablePtr(new MemberFuncRunable<Object>(object, method));
}

// Calls a member function with one argument stored by value.
template <typename Object, typename Argument>
class MemberFuncRunable1 : public Runable {
public:
    using Method = void (Object::*)(Argument);

    MemberFuncRunable1(Object* object, Method method, Argument argument)
        : object_(object), method_(method), argument_(std::move(argument))
    {
    }
    ~MemberFuncRunable1() override = default;
    void run() override { (object_->*method_)(argument_); }

private:
    Object* object_;
    Method method_;
    Argument argument_;
};
