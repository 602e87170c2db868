/*
 * Builds the texts the command-line tool shows from Message and PluralMessage, filling their
 * numbered {n} slots with Format. OutcomeMessage turns an Outcome into a headline. ReasonText
 * turns an error_code into a reason, using a table of common system errors and two of the
 * program's own. WithReason joins a message to that reason. The settings texts all build on
 * SettingsText, so the -k/-n pair reads the same wherever it appears, and counts pick their
 * singular or plural wording through PluralMessage::For.
 */
#include "CliMessages.h"

#include <cerrno>

#include "Errors.h"

namespace angoka::cli {

std::string StandardOutputFailedText(const std::error_code& error) {
    return Format(Message("cannot write to standard output: {1}"), {ReasonText(error)});
}

std::string UnusedNameText(const std::string& name, std::string_view why, const std::string& output) {
    // The stored name, why it is not used (one of the texts that complete "the stored name ..."),
    // and the output written instead.
    return Format(Message("not using the stored name '{1}', which {2}: writing {3}"), {name, why, output});
}

std::string StoredAsText(const std::string& readBack) {
    return Format(Message("characters with no CP932 form are stored as '?': the stored name is '{1}'"),
                  {readBack});
}

std::string WrittenThisRunText(const std::string& output) {
    return Format(Message("cannot write {1}: this run has written it already"), {output});
}

std::string InputOfThisRunText(const std::string& output) {
    return Format(Message("cannot write {1}: it is an input of this run"), {output});
}

Message OutcomeMessage(Outcome outcome) {
    switch (outcome) {
        case Outcome::Ok:
            // Ok has no headline: it leaves the switch and gets the empty Message at the end, as
            // would any value outside the listed cases.
            break;
        case Outcome::SourceMissing:
            return Message("file not found");
        case Outcome::TooShort:
            return Message("file too short to decrypt");
        case Outcome::WrongPassword:
            return Message("wrong password");
        case Outcome::ErrorPayload:
            return Message("decryption failed");
        case Outcome::NotQivg:
            return Message("not a .qivg file");
        case Outcome::Truncated:
            return Message("file cut short: cannot decrypt it");
        case Outcome::OddLength:
            return Message("damaged file: its content has an odd number of digits");
        case Outcome::BadHex:
            return Message("damaged file: cannot decrypt it");
        case Outcome::BmpTooShort:
            // 118 is the size of the header that wrap adds and extract takes off, as the commands'
            // help says.
            return Message("file shorter than 118 bytes: nothing to extract");
        case Outcome::NoStem:
            return Message("the file name has no extension");
        case Outcome::EmptyPassword:
            return Message("empty password");
        case Outcome::UnstorablePassword:
            return Message("the password holds characters that cannot be used");
        case Outcome::PasswordTooLong:
            return Message("password too long (1024 characters at most)");
        case Outcome::UnstorableName:
            return Message("the file name to store holds characters that cannot be used, or is too long");
        case Outcome::TooFewRounds:
            return Message("wrong encryption count");
        case Outcome::DestinationIsFolder:
            return Message("cannot write the output: it is a folder");
        case Outcome::DestinationExists:
            return Message("the output already exists");
        case Outcome::DestinationNotFile:
            return Message("cannot write the output: it is not a regular file");
        case Outcome::IoError:
            return Message("reading or writing failed");
        case Outcome::Cancelled:
            return Message("interrupted");
        case Outcome::InternalError:
            return Message("internal error of the program: nothing was done");
    }
    return Message();
}

std::string WithReason(std::string_view message, const std::error_code& error) {
    // What failed, and why.
    return Format(Message("{1}: {2}"), {message, ReasonText(error)});
}

std::string ReasonText(const std::error_code& error) {
    // Pairs an error code with the program's text for it; the table is built once, on the first
    // call.
    struct Known {
        std::error_code code;
        Message text;
    };
    // The failures a user can meet, in the system's own English words, which say it well
    // enough; a translation words them more plainly.
    static const Known known[] = {
        {SystemError(ENOSPC), Message("No space left on device")},
        {SystemError(EDQUOT), Message("Disk quota exceeded")},
        {SystemError(EACCES), Message("Permission denied")},
        {SystemError(EPERM), Message("Operation not permitted")},
        {SystemError(EROFS), Message("Read-only file system")},
        {SystemError(ENOENT), Message("No such file or directory")},
        {SystemError(ENOTDIR), Message("Not a directory")},
        {SystemError(EISDIR), Message("Is a directory")},
        {SystemError(ENAMETOOLONG), Message("File name too long")},
        {SystemError(EBUSY), Message("Device or resource busy")},
        {SystemError(ETXTBSY), Message("Text file busy")},
        {SystemError(EIO), Message("Input/output error")},
        {SystemError(EFBIG), Message("File too large")},
        {SystemError(EMFILE), Message("Too many open files")},
        {SystemError(EXDEV), Message("Invalid cross-device link")},
        {SystemError(ENOMEM), Message("Cannot allocate memory")},
        {make_error_code(Errc::SourceChanged), Message("the source file changed while it was being read")},
        {make_error_code(Errc::NotRegularFile), Message("not a regular file")},
    };
    // The system's own wording, kept to follow the program's text or to stand alone when no entry
    // matches.
    const std::string original = error.message();
    for (const Known& k : known) {
        // error_code equality compares both the category and the value, so only an entry with the
        // same code and category is matched.
        if (k.code != error) continue;
        // The system's text follows, unless it is the very text left untranslated.
        const std::string text = k.text.str();
        // With an untranslated catalogue and a system message "Permission denied", the text equals
        // both and is returned alone. With a translation, or with a system that words it
        // differently, the result is "<text> (<system's text>)".
        return text == original && text == k.text.english() ? text : text + " (" + original + ")";
    }
    // Errors not in the table get the system's message alone.
    return original;
}

std::string SettingsText(const QivgSettings& settings) {
    // The internal change and the encryption count.
    return Format(Message("-k {1} -n {2}"),
                  {std::to_string(settings.inKey), std::to_string(settings.rounds)});
}

std::string SettingsUsedText(const QivgSettings& settings) {
    // For example "matched with -k 3 -n 5", shown when --find-settings chose the pair.
    return Format(Message("matched with {1}"), {SettingsText(settings)});
}

std::string SettingsHintText(const QivgSettings& settings) {
    // The leading space lets the hint be appended straight after a wrong password's message.
    return Format(Message(" ({1} would match: --find-settings decrypts with them)"),
                  {SettingsText(settings)});
}

std::string TestedLine(const std::string& file, const std::string& storedName, std::uint64_t bytes) {
    // The file, the name stored in it and the size of its content.
    const PluralMessage line = PluralMessage("{1}: OK ({2}, {3} byte)", "{1}: OK ({2}, {3} bytes)");
    // bytes picks the form: 1 gives "a.qivg: OK (a.txt, 1 byte)" and 1234 gives "... 1234 bytes)".
    // The line ends with its own newline.
    return Format(line.For(bytes), {file, storedName, std::to_string(bytes)}) + "\n";
}

std::string SummaryText(int total, int succeeded) {
    const PluralMessage summary =
        // The files, how many succeeded, how many failed.
        PluralMessage("{2} of {1} file succeeded, {3} failed", "{2} of {1} files succeeded, {3} failed");
    // The form follows total, and the failures are total minus succeeded: total 3 with succeeded 2
    // gives "2 of 3 files succeeded, 1 failed".
    return Format(summary.For(static_cast<unsigned long>(total)),
                  {std::to_string(total), std::to_string(succeeded), std::to_string(total - succeeded)});
}

}  // namespace angoka::cli
