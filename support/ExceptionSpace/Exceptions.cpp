/*
 * Implements construction, copying and comparison for the exception family. Construction runs from
 * the base down, and each level records its own default hint over the one before, so the most
 * derived text remains. Copying and comparing go the same way: the base handles the hint, and
 * Contract and Environment add their flag. Throw in the header relies on this, replacing the
 * default hint only when it is given one.
 */
#include "ExceptionSpace/Exceptions.h"

#include <cstring>

namespace ExceptionSpace {

using GeneralSpace::NotSet;

Exception::Exception() {
    MakeDefault();
}
// Copies the hint instead of calling MakeDefault; otherwise a text recorded before the throw would
// be lost when the exception object is copied.
Exception::Exception(const Exception& other) : m_hint(other.m_hint) {}
Exception& Exception::operator=(const Exception& other) {
    m_hint = other.m_hint;
    return *this;
}
Exception::~Exception() = default;

bool Exception::operator==(const Exception& other) const {
    return IsEqualHint(other);
}

void Exception::RecordHint(const char* text) {
    // A null text is stored as an empty string.
    const char* source = text != nullptr ? text : "";
    // The added 1 keeps the terminating NUL in the array, so HintText can hand out the data as a C
    // string and Count is at least 1.
    m_hint = GeneralSpace::HeapArray<char>(source, static_cast<unsigned>(std::strlen(source) + 1));
}

GeneralSpace::HeapArray<char> Exception::Hint() const {
    return m_hint;
}

// Not virtual: each constructor calls the version of its own class.
void Exception::MakeDefault() {
    RecordHint("Exception derived instance thrown");
}

bool Exception::IsEqualHint(const Exception& other) const {
    // Counts are compared first so that memcmp stays inside both arrays. They include the NUL, so
    // "ab" has a count of 3.
    return m_hint.Count() == other.m_hint.Count() &&
           std::memcmp(m_hint.Data(), other.m_hint.Data(), m_hint.Count()) == 0;
}

Contract::Contract() {
    MakeDefault();
}
Contract::Contract(const Contract& other) : Exception(other) {
    LocalCopy(other);
}
Contract& Contract::operator=(const Contract& other) {
    Exception::operator=(other);
    // The base assignment covers only the hint, so the flag has to be copied separately. A field
    // added to Contract belongs in LocalCopy and LocalCompare too.
    LocalCopy(other);
    return *this;
}
Contract::~Contract() = default;
bool Contract::operator==(const Contract& other) const {
    return Exception::operator==(other) && LocalCompare(other);
}
void Contract::MakeDefault() {
    RecordHint("Contract derived instance thrown");
    m_unfinished = NotSet;
}
void Contract::LocalCopy(const Contract& other) {
    m_unfinished = other.m_unfinished;
}
bool Contract::LocalCompare(const Contract& other) const {
    return m_unfinished == other.m_unfinished;
}

Postcondition::Postcondition() {
    MakeDefault();
}
// Defaulted copying is enough here because the class adds no data; Contract's own copy carries
// hint and flag.
Postcondition::Postcondition(const Postcondition& other) = default;
Postcondition& Postcondition::operator=(const Postcondition& other) = default;
Postcondition::~Postcondition() = default;
// Replaces only the hint; the flag was already set to NotSet by Contract's constructor.
void Postcondition::MakeDefault() {
    RecordHint("Postcondition derived instance thrown");
}

System::System() {
    MakeDefault();
}
System::System(const System& other) = default;
System& System::operator=(const System& other) = default;
System::~System() = default;
void System::MakeDefault() {
    RecordHint("System derived instance thrown");
}

Parameter::Parameter() {
    MakeDefault();
}
Parameter::Parameter(const Parameter& other) = default;
Parameter& Parameter::operator=(const Parameter& other) = default;
Parameter::~Parameter() = default;
void Parameter::MakeDefault() {
    RecordHint("Parameter derived instance thrown");
}

Precondition::Precondition() {
    MakeDefault();
}
Precondition::Precondition(const Precondition& other) = default;
Precondition& Precondition::operator=(const Precondition& other) = default;
Precondition::~Precondition() = default;
void Precondition::MakeDefault() {
    RecordHint("Precondition derived instance thrown");
}

Environment::Environment() {
    MakeDefault();
}
Environment::Environment(const Environment& other) : Exception(other) {
    LocalCopy(other);
}
Environment& Environment::operator=(const Environment& other) {
    Exception::operator=(other);
    LocalCopy(other);
    return *this;
}
Environment::~Environment() = default;
// Two objects with the same hint still differ when their memory flags differ.
bool Environment::operator==(const Environment& other) const {
    return Exception::operator==(other) && LocalCompare(other);
}
void Environment::MakeDefault() {
    RecordHint("Environment derived instance thrown");
    m_lowMemory = NotSet;
}
// Shared by the copy constructor and the assignment, after Exception has copied the hint.
void Environment::LocalCopy(const Environment& other) {
    m_lowMemory = other.m_lowMemory;
}
bool Environment::LocalCompare(const Environment& other) const {
    return m_lowMemory == other.m_lowMemory;
}

} // namespace ExceptionSpace
