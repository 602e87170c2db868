// The browser page's WebAssembly module: the window's run flow over the engine, and the layout
// table, for the page's worker to drive through the C functions below. Text crosses as UTF-8,
// anything with more than one field as JSON.
//
// The worker takes the flow's steps one at a time, as the window does: it shows a message or a
// question on the page and hands back the answer, and runs a Work step here. The source is a
// file of the worker's file system that reads the user's chosen file in chunks. Every byte a
// work writes goes through the output policy (AtomicFile: a temporary file, put in place only
// when the work succeeded) into a file of the worker's file system as well, but its writer hands
// the bytes to the page instead, which streams them into the file the user picked: the C++
// side waits (through Asyncify) until the page has taken them, so memory stays flat. The page
// keeps the user's file only when the work succeeded, and discards it otherwise.
#include <emscripten.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <string_view>

#include "BinAngsDL.h"
#include "Browse.h"
#include "CodecTypes.h"
#include "Errors.h"
#include "FormatRules.h"
#include "LayoutTable.h"
#include "Messages.h"
#include "PageTexts.h"
#include "Paths.h"
#include "RunFlow.h"
#include "RunTime.h"
#include "Utf.h"
#include "WindowMessages.h"

// Hands `size` bytes at `data` to the page and waits while it has too many to take: the count,
// or -1 when the user's file could not take them.
EM_ASYNC_JS(int, PageWrite, (const void* data, std::size_t size),
            { return await Module["pageWrite"](data, size); });

// Shows the progress, and now and then lets the worker take its messages (中止 among them) while
// a work reads without writing.
EM_ASYNC_JS(void, PageProgress, (double done, double total), { await Module["pageProgress"](done, total); });

namespace angoka {
namespace {

// The run-time services of the page. The flow shows its messages as steps; the engine only draws
// the round keys here, from the browser's cryptographic generator (which std::random_device
// reads in a browser).
class PageRunTime : public RunTime {
public:
    bool MsgBox(const std::u16string&, Buttons buttons, const std::optional<std::u16string>&) override {
        return buttons == Buttons::OK;
    }
    void DoEvents() override {}
    double Rnd() override {
        const std::uint64_t bits = std::uint64_t{device_()} << 32 | device_();
        return static_cast<double>(bits >> 11) * 0x1p-53;
    }

private:
    std::random_device device_;
};

// One run at a time, as in the window.
struct Page {
    PageRunTime runTime;
    BinAngsDL cipher{runTime};  // the window's cipher object, for its title
    std::unique_ptr<RunFlow> flow;
    std::function<Result(const Progress&)> work;  // the Work step waiting to run
    std::optional<std::u16string> output;         // the file it writes
    Result result;                                // what it gave
    std::atomic<bool> cancel{false};
    std::string reply;  // the last text handed to the worker, alive until the next call
};

Page& ThePage() {
    static Page page;
    return page;
}

const char* Reply(std::string text) {
    ThePage().reply = std::move(text);
    return ThePage().reply.c_str();
}

ssize_t WriteToPage(int, const void* data, std::size_t size) {
    const int written = PageWrite(data, size);
    if (written < 0) {
        errno = EIO;
        return -1;
    }
    return written;
}

// JSON, as much of it as the page needs.
std::string Quoted(std::string_view utf8) {
    std::string out = "\"";
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            static constexpr char kHex[] = "0123456789abcdef";
            out += "\\u00";
            out += kHex[u >> 4];
            out += kHex[u & 15];
        } else {
            out += c;
        }
    }
    return out + '"';
}

std::string Quoted(std::u16string_view text) {
    return Quoted(ToUtf8(text));
}

class JsonObject {
public:
    JsonObject& Raw(std::string_view key, std::string_view json) {
        out_ += (out_.size() > 1 ? "," : "") + Quoted(key) + ":" + std::string(json);
        return *this;
    }
    JsonObject& Text(std::string_view key, std::u16string_view text) { return Raw(key, Quoted(text)); }
    JsonObject& Name(std::string_view key, std::string_view name) { return Raw(key, Quoted(name)); }
    JsonObject& Number(std::string_view key, std::int64_t number) { return Raw(key, std::to_string(number)); }
    JsonObject& Flag(std::string_view key, bool flag) { return Raw(key, flag ? "true" : "false"); }
    std::string Close() const { return out_ + "}"; }

private:
    std::string out_ = "{";
};

template <typename Items, typename Item>
std::string JsonList(const Items& items, Item item) {
    std::string out = "[";
    for (const auto& each : items) out += (out.size() > 1 ? "," : "") + item(each);
    return out + "]";
}

const char* KindName(ControlKind kind) {
    switch (kind) {
        case ControlKind::Frame:
            return "frame";
        case ControlKind::Label:
            return "label";
        case ControlKind::TextBox:
            return "textBox";
        case ControlKind::PasswordBox:
            return "passwordBox";
        case ControlKind::Button:
            return "button";
        case ControlKind::Option:
            return "option";
        case ControlKind::UpDown:
            return "upDown";
        case ControlKind::Progress:
            break;
    }
    return "progress";
}

std::string ControlJson(const LayoutControl& control) {
    return JsonObject()
        .Name("name", control.name)
        .Name("kind", KindName(control.kind))
        .Name("container", control.container)
        .Text("caption", control.caption)
        .Number("left", control.left)
        .Number("top", control.top)
        .Number("width", control.width)
        .Number("height", control.height)
        .Number("tab", control.tab)
        .Text("accessibleName", control.accessibleName)
        .Close();
}

std::string RangeJson(std::int32_t minimum, std::int32_t maximum, std::int32_t value) {
    return JsonObject().Number("min", minimum).Number("max", maximum).Number("value", value).Close();
}

// What each browse button offers, for every selection of the options: "accept" is the filter's
// pattern as a file chooser takes it ("" for all files), "save" whether it names a new file.
std::string BrowseJson() {
    std::string out = "[";
    for (int index = 0; index < 3; ++index) {
        for (const bool first : {true, false}) {
            const bool encrypting = index == 2 || first;
            const bool wrapping = index != 2 || first;
            const FileDialogRequest request = BrowseFor(index, encrypting, wrapping);
            const std::u16string pattern = request.filter.substr(request.filter.find(u'|') + 1);
            out += (out.size() > 1 ? "," : "") +
                   JsonObject()
                       .Number("index", index)
                       .Name("option",
                             index == 2 ? (first ? "Option3" : "Option4") : (first ? "Option1" : "Option2"))
                       .Flag("save", request.kind == FileDialogRequest::Kind::Save)
                       .Text("description", request.filter.substr(0, request.filter.find(u'|')))
                       .Text("accept", pattern == u"*.*" ? u"" : pattern.substr(1))
                       .Close();
        }
    }
    return out + "]";
}

const char* StepKindName(RunStep::Kind kind) {
    switch (kind) {
        case RunStep::Kind::Message:
            return "Message";
        case RunStep::Kind::FocusPassword:
            return "FocusPassword";
        case RunStep::Kind::Busy:
            return "Busy";
        case RunStep::Kind::Question:
            return "Question";
        case RunStep::Kind::Input:
            return "Input";
        case RunStep::Kind::Work:
            return "Work";
        case RunStep::Kind::Settings:
            return "Settings";
        case RunStep::Kind::WorkDone:
            return "WorkDone";
        case RunStep::Kind::Done:
            break;
    }
    return "Done";
}

const char* ButtonsName(Buttons buttons) {
    switch (buttons) {
        case Buttons::YesNo:
            return "YesNo";
        case Buttons::YesNoDefaultNo:
            return "YesNoDefaultNo";
        case Buttons::OK:
            break;
    }
    return "OK";
}

std::string StepJson(const RunStep& step) {
    JsonObject json;
    json.Name("kind", StepKindName(step.kind));
    switch (step.kind) {
        case RunStep::Kind::Message:
        case RunStep::Kind::Question:
            json.Text("text", step.text).Name("buttons", ButtonsName(step.buttons));
            if (step.title) json.Text("title", *step.title);
            break;
        case RunStep::Kind::Input:
            json.Text("text", step.text)
                .Text("title", step.title.value_or(u""))
                .Text("defaultAnswer", step.defaultAnswer);
            break;
        case RunStep::Kind::Busy:
            json.Flag("swapCaption", step.swapCaption);
            break;
        case RunStep::Kind::Work:
            if (step.output) json.Text("output", BaseName(*step.output));
            break;
        case RunStep::Kind::Settings:
            json.Number("inKey", step.settings.inKey).Number("rounds", step.settings.rounds);
            break;
        case RunStep::Kind::WorkDone:
            json.Flag("succeeded", step.succeeded);
            break;
        case RunStep::Kind::Done:
            if (step.written) json.Text("written", BaseName(*step.written));
            break;
        case RunStep::Kind::FocusPassword:
            break;
    }
    return json.Close();
}

std::optional<RunRequest::Kind> RequestKind(std::string_view name) {
    for (const auto kind : {RunRequest::Kind::Encrypt, RunRequest::Kind::Decrypt, RunRequest::Kind::Wrap,
                            RunRequest::Kind::Extract}) {
        static constexpr std::string_view kNames[] = {"Encrypt", "Decrypt", "Wrap", "Extract"};
        if (kNames[static_cast<int>(kind)] == name) return kind;
    }
    return std::nullopt;
}

}  // namespace
}  // namespace angoka

using namespace angoka;

extern "C" {

// Everything the page draws and says that the window holds: the layout, the two numbers'
// ranges, the captions and the texts, the browse buttons' filters.
EMSCRIPTEN_KEEPALIVE const char* angoka_setup() {
    std::string families = "[";
    for (const std::u16string_view family : kFormFontFamilies)
        families += (families.size() > 1 ? "," : "") + Quoted(family);
    families += "]";
    const std::string texts = JsonObject()
                                  .Text("busyCaption", kBusyCaption)
                                  .Text("dropHint", kDropHint)
                                  .Text("yes", kYesButton)
                                  .Text("no", kNoButton)
                                  .Text("ok", kOkButton)
                                  .Text("cancel", kCancelButton)
                                  .Text("downloadNotice", kDownloadNotice)
                                  .Text("chooseOutput", kChooseOutput)
                                  .Text("closeTab", kCloseTab)
                                  .Text("internalError", OutcomeText(Outcome::InternalError))
                                  .Close();
    return Reply(JsonObject()
                     .Text("title", kAppTitle)
                     .Number("width", kFormWidth)
                     .Number("height", kFormHeight)
                     .Number("twipsPerPixel", kTwipsPerPixel)
                     .Raw("fontFamilies", families)
                     .Number("fontPoints", kFormFontPoints)
                     .Number("pageStep", kUpDownPageStep)
                     .Raw("controls", JsonList(LayoutControls(), ControlJson))
                     .Raw("UD", RangeJson(kMinInKey, kMaxInKey, kDefaultInKey))
                     .Raw("UD2", RangeJson(kMinRounds, kMaxRounds, kDefaultRounds))
                     .Raw("browse", BrowseJson())
                     .Raw("texts", texts)
                     .Close());
}

// The destination the window fills in for a source, "" for none.
EMSCRIPTEN_KEEPALIVE const char* angoka_destination(const char* source, int encrypting) {
    return Reply(ToUtf8(WindowDestination(FromUtf8(source), encrypting != 0)));
}

// Which mode a dropped file selects: "qivg" for a .qivg file, "bmp" for a .bmp file, else "".
EMSCRIPTEN_KEEPALIVE const char* angoka_file_type(const char* name) {
    const std::u16string text = FromUtf8(name);
    return HasExtension(text, kQivgExtension) ? "qivg" : HasExtension(text, kBmpExtension) ? "bmp" : "";
}

// Said when several files are dropped at once.
EMSCRIPTEN_KEEPALIVE const char* angoka_only_first_dropped(const char* name) {
    return Reply(ToUtf8(OnlyFirstDropped(FromUtf8(name))));
}

// A press of a start button: `kind` is Encrypt, Decrypt, Wrap or Extract; paths are names in the
// worker's current folder. False for an unknown kind.
EMSCRIPTEN_KEEPALIVE int angoka_start(const char* kind, const char* source, const char* destination,
                                      const char* password, int inKey, int rounds) {
    const auto requestKind = RequestKind(kind);
    if (!requestKind) return 0;
    Page& page = ThePage();
    RunRequest request;
    request.kind = *requestKind;
    request.source = FromUtf8(source);
    request.destination = FromUtf8(destination);
    request.password = FromUtf8(password);
    request.inKey = inKey;
    request.rounds = rounds;
    request.cipherTitle = page.cipher.TitleName();
    request.output.writer = WriteToPage;
    page.cancel.store(false);
    page.work = nullptr;
    page.flow = std::make_unique<RunFlow>(std::move(request), page.runTime);
    return 1;
}

// The next step, as JSON: {"kind": ...} and the step's own fields.
EMSCRIPTEN_KEEPALIVE const char* angoka_next() {
    Page& page = ThePage();
    if (!page.flow) return Reply(R"({"kind":"Done"})");
    RunStep step = page.flow->Next();
    if (step.kind == RunStep::Kind::Work) {
        page.work = std::move(step.work);
        page.output = step.output;
    }
    if (step.kind == RunStep::Kind::Done) page.flow.reset();
    return Reply(StepJson(step));
}

EMSCRIPTEN_KEEPALIVE void angoka_answer(int yes) {
    if (ThePage().flow) ThePage().flow->Answer(yes != 0);
}

// The input box's answer; `cancelled`: no answer.
EMSCRIPTEN_KEEPALIVE void angoka_answer_text(const char* text, int cancelled) {
    if (!ThePage().flow) return;
    ThePage().flow->Answer(cancelled ? std::nullopt : std::optional<std::u16string>(FromUtf8(text)));
}

// Runs the waiting Work step; true when it succeeded. It waits whenever the page takes bytes.
EMSCRIPTEN_KEEPALIVE int angoka_work() {
    Page& page = ThePage();
    Progress progress;
    progress.cancel = &page.cancel;
    progress.report = [](std::uint64_t done, std::uint64_t total) {
        PageProgress(static_cast<double>(done), static_cast<double>(total));
    };
    try {
        page.result = page.work ? page.work(progress) : Result{Outcome::InternalError, {}, {}};
    } catch (const std::bad_alloc&) {
        page.result = {Outcome::IoError, {}, SystemError(ENOMEM)};
    } catch (...) {
        page.result = {Outcome::InternalError, {}, {}};  // no engine failure escapes as an exception
    }
    page.work = nullptr;
    return page.result.ok();
}

// The work is over and the page has kept or discarded the user's file; `keepFailed`: the work
// succeeded but the user's file could not be completed.
EMSCRIPTEN_KEEPALIVE void angoka_finished(int keepFailed) {
    Page& page = ThePage();
    Result result = page.result;
    if (keepFailed && result.ok())
        result = {Outcome::IoError, PathFromText(page.output.value_or(u"")), SystemError(EIO)};
    if (page.flow) page.flow->Finished(result, page.cancel.load());
}

// The user's file could not be had (the save dialog was cancelled): the work does not start.
EMSCRIPTEN_KEEPALIVE void angoka_not_started() {
    Page& page = ThePage();
    page.work = nullptr;
    if (page.flow) page.flow->Finished({Outcome::Cancelled, {}, {}}, true);
}

// 中止: the work stops at its next check.
EMSCRIPTEN_KEEPALIVE void angoka_cancel() {
    ThePage().cancel.store(true);
}

}  // extern "C"
