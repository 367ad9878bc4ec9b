/*
 * Turns a signature state into the text shown for it, and picks the states the user is warned
 * about.
 */
#include "monitor/ProgramFacts.h"

namespace pellaro {

std::string PublisherText(const ProgramFacts& facts) {
    switch (facts.signature) {
        case Signature::kChecking: return "Checking...";
        case Signature::kVerified: return "Verified: " + facts.publisher;
        case Signature::kNotSigned: return "Not signed";
        case Signature::kNotValid: return "Signature not valid";
        case Signature::kMissing: return "File not found";
    }
    // Reached only for a value outside the listed states, which gives empty text.
    return {};
}

bool IsDoubtful(Signature signature) {
    return signature == Signature::kNotSigned || signature == Signature::kNotValid ||
           signature == Signature::kMissing;
}

}  // namespace pellaro
