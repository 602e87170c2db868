/*
 * Turns a run's end into the texts shown to the user. The success texts wrap a path in fixed
 * phrases, and FailureMessages maps a Result's outcome to an ordered list of messages, each with a
 * text and a title. Ok yields no message.
 */
#include "RunMessages.h"

#include "Messages.h"
#include "Paths.h"
#include "WindowMessages.h"

namespace angoka {

std::u16string EncryptedMessage(const std::u16string& destination) {
    return kEncryptDonePrefix + destination + kOutputDone;
}

std::u16string DecryptedMessage(const std::u16string& output) {
    return output + kDecryptDone;
}

std::u16string WrappedMessage(const std::u16string& output) {
    return output + kOutputDone;
}

std::vector<RunMessage> FailureMessages(const Result& result, const std::u16string& source,
                                        const std::u16string& path, const std::u16string& cipherTitle) {
    // The path the Result names wins; only when that is empty does the caller's path appear in the
    // message.
    const std::u16string named = result.path.empty() ? path : TextFromPath(result.path);
    const std::u16string headline = OutcomeText(result.outcome);
    switch (result.outcome) {
        case Outcome::Ok:
            return {};
        case Outcome::SourceMissing:
            return {{NotFoundMessage(source), cipherTitle}};
        case Outcome::WrongPassword:
            // Two messages, shown in this order: the outcome's headline, then the general
            // decryption failure.
            return {{headline, {}}, {kDecryptFailed, {}}};
        case Outcome::OddLength:
            return {{headline, cipherTitle + kOddLengthTitleSuffix}};
        case Outcome::DestinationIsFolder:
        case Outcome::DestinationExists:
        case Outcome::DestinationNotFile:
            return {{headline + u"\r\n" + named, {}}};
        case Outcome::IoError:
            // The headline, the path and the reason each take their own line, joined with CRLF.
            return {{headline + u"\r\n" + named + u"\r\n" + kReasonLabel + ReasonText(result.error), {}}};
        // The headline says it all. ErrorPayload among them: the password matched, so
        // "復号に失敗しました" alone.
        case Outcome::TooShort:
        case Outcome::ErrorPayload:
        case Outcome::NotQivg:
        case Outcome::Truncated:
        case Outcome::BadHex:
        case Outcome::BmpTooShort:
        case Outcome::NoStem:
        case Outcome::EmptyPassword:
        case Outcome::UnstorablePassword:
        case Outcome::PasswordTooLong:
        case Outcome::UnstorableName:
        case Outcome::TooFewRounds:
        case Outcome::Cancelled:
        case Outcome::InternalError:
            break;
    }
    // Every outcome that breaks out above lands here, with its headline alone and an empty title.
    return {{headline, {}}};
}

}  // namespace angoka
