// What is known about the program behind an entry: whether it exists, its
// description and maker from its version resource, and who signed it.
#pragma once

#include <cstdint>
#include <string>

namespace pellaro {

enum class Signature {
    kChecking,  // not known yet
    kVerified,  // signed, the signature and its chain verified
    kNotSigned,
    kNotValid,  // signed, but changed, untrusted, expired or revoked
    kMissing,   // no such file
};

struct ProgramFacts {
    std::string path;
    Signature signature = Signature::kChecking;
    std::string publisher;  // the verified signer; only with kVerified
    std::string description;
    std::string company;

    bool operator==(const ProgramFacts&) const = default;
};

// "Verified: <publisher>", "Not signed", "Signature not valid", "File not
// found", "Checking...".
std::string PublisherText(const ProgramFacts& facts);
// Not signed, not valid or missing: the user is warned of it.
bool IsDoubtful(Signature signature);

}  // namespace pellaro
