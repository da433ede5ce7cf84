// The one error channel of mrpsupport. Every failure throws a member of this family; a
// handler for Exception catches all of them, a handler for Contract catches Contract,
// Postcondition and System. The classes have no virtual members: each level sets its own
// default hint and flag, copies and compares its own data.
#pragma once

#include "GeneralSpace/Bool.h"
#include "GeneralSpace/HeapArray.h"

namespace ExceptionSpace {

class Exception {
public:
    Exception();
    Exception(const Exception& other);
    Exception& operator=(const Exception& other);
    ~Exception();
    bool operator==(const Exception& other) const;
    bool operator!=(const Exception& other) const { return !(*this == other); }

    // Replaces the hint with a copy of text and its terminating NUL.
    void RecordHint(const char* text);
    GeneralSpace::HeapArray<char> Hint() const;
    // The hint as text, for callers that only read it.
    const char* HintText() const { return m_hint.Data(); }
    // Shows the hint in a message box with an OK button and waits for it to close; without
    // a way to show one (no application object) it writes the hint to stderr.
    void HintBox() const;

private:
    void MakeDefault();
    bool IsEqualHint(const Exception& other) const;

    GeneralSpace::HeapArray<char> m_hint;
};

class Contract : public Exception {
public:
    Contract();
    Contract(const Contract& other);
    Contract& operator=(const Contract& other);
    ~Contract();
    bool operator==(const Contract& other) const;
    bool operator!=(const Contract& other) const { return !(*this == other); }

    // Set when the failing operation reached a part that is not implemented.
    GeneralSpace::Flag& Unfinished() { return m_unfinished; }
    GeneralSpace::Flag Unfinished() const { return m_unfinished; }

private:
    void MakeDefault();
    void LocalCopy(const Contract& other);
    bool LocalCompare(const Contract& other) const;

    GeneralSpace::Flag m_unfinished = GeneralSpace::NotSet;
};

class Postcondition : public Contract {
public:
    Postcondition();
    Postcondition(const Postcondition& other);
    Postcondition& operator=(const Postcondition& other);
    ~Postcondition();
    bool operator==(const Postcondition& other) const { return Contract::operator==(other); }
    bool operator!=(const Postcondition& other) const { return !(*this == other); }

private:
    void MakeDefault();
};

class System : public Contract {
public:
    System();
    System(const System& other);
    System& operator=(const System& other);
    ~System();
    bool operator==(const System& other) const { return Contract::operator==(other); }
    bool operator!=(const System& other) const { return !(*this == other); }

    // From now on a fault signal raised by the calling thread's own instructions (invalid
    // memory access, arithmetic fault, illegal instruction) is thrown as a default System.
    // Only code built with -fnon-call-exceptions can be unwound from the faulting
    // instruction; a fault in other threads, or one sent by another process, keeps the
    // signal's default action.
    static void Enable();
    // Stops the translation for the calling thread.
    static void Disable();

private:
    void MakeDefault();
    [[noreturn]] static void ThrowInstance(int signal);
    friend void TranslateFault(int signal);
};

class Parameter : public Exception {
public:
    Parameter();
    Parameter(const Parameter& other);
    Parameter& operator=(const Parameter& other);
    ~Parameter();
    bool operator==(const Parameter& other) const { return Exception::operator==(other); }
    bool operator!=(const Parameter& other) const { return !(*this == other); }

private:
    void MakeDefault();
};

class Precondition : public Exception {
public:
    Precondition();
    Precondition(const Precondition& other);
    Precondition& operator=(const Precondition& other);
    ~Precondition();
    bool operator==(const Precondition& other) const { return Exception::operator==(other); }
    bool operator!=(const Precondition& other) const { return !(*this == other); }

private:
    void MakeDefault();
};

class Environment : public Exception {
public:
    Environment();
    Environment(const Environment& other);
    Environment& operator=(const Environment& other);
    ~Environment();
    bool operator==(const Environment& other) const;
    bool operator!=(const Environment& other) const { return !(*this == other); }

    // Reserved for failures caused by exhausted memory; the library never sets it.
    GeneralSpace::Flag& LowMemory() { return m_lowMemory; }
    GeneralSpace::Flag LowMemory() const { return m_lowMemory; }

private:
    void MakeDefault();
    void LocalCopy(const Environment& other);
    bool LocalCompare(const Environment& other) const;

    GeneralSpace::Flag m_lowMemory = GeneralSpace::NotSet;
};

// Builds a default object of E, records the hint when one is given, and throws it.
template <typename E> [[noreturn]] void Throw(const char* hint = nullptr) {
    E error;
    if (hint != nullptr) {
        error.RecordHint(hint);
    }
    throw error;
}

} // namespace ExceptionSpace
