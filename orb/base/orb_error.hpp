// Errors raised by the ORB library: every failure is an OrbError carrying a
// number, a source and a description, thrown as a C++ exception.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

namespace quorvel::orb {

class cOrbException;

// Error numbers that are not system exceptions. System exceptions use
// kSystemExceptionBase | code (see orb_system_exception.hpp).
namespace OrbErrorNumber {
inline constexpr int32_t kSystemExceptionBase = static_cast<int32_t>(0x80040000u);
inline constexpr int32_t kUserException = static_cast<int32_t>(0x80041000u);
inline constexpr int32_t kRangeError = static_cast<int32_t>(0x80041001u);
inline constexpr int32_t kOutOfMemory = static_cast<int32_t>(0x80041002u);
inline constexpr int32_t kStandardError = static_cast<int32_t>(0x80041003u);
inline constexpr int32_t kUnknownError = static_cast<int32_t>(0x80041004u);
}  // namespace OrbErrorNumber

class OrbError : public std::exception {
public:
    OrbError(int32_t number, std::string source, std::string description);

    virtual int32_t number() const { return number_; }
    virtual std::string source() const { return source_; }
    virtual std::string description() const { return description_; }

    // Joins label in front of the source ("label: source"; the label alone
    // when the source is empty; nothing when the label is empty) and appends
    // a non-empty post behind the description after ", ".
    virtual void addInfos(const std::string& label, const std::string& post);

    // A copy of this error, of its own dynamic type, ready to be rethrown.
    virtual std::exception_ptr copy() const;

    // "source: description", for logs and uncaught errors.
    const char* what() const noexcept override;

private:
    int32_t number_;
    std::string source_;
    std::string description_;
    mutable std::string what_;
};

// A CORBA user exception in flight: the exception object itself travels,
// and labels added on the way go to its addInfos.
class OrbUserException : public OrbError {
public:
    explicit OrbUserException(std::shared_ptr<cOrbException> exception);

    std::string source() const override;
    std::string description() const override;
    void addInfos(const std::string& label, const std::string& post) override;
    std::exception_ptr copy() const override;

    const std::shared_ptr<cOrbException>& exception() const { return exception_; }

private:
    std::shared_ptr<cOrbException> exception_;
};

// A 32-bit number as error reports show numbers and minor codes: "0x" and
// eight upper-case hex digits.
std::string orbHexText(uint32_t value);

// Applies the label and post of addInfos to a source and a description;
// the one joining rule shared by every error and by the user exceptions.
void orbJoinInfos(std::string& source, std::string& postOrDescription, const std::string& label,
                  const std::string& post);

}  // namespace quorvel::orb
