/*
 * Draws and erases a single status line that overwrites itself on a descriptor. Start, Report and
 * Clear are called in that order for each file, and the time of the last draw limits how often it
 * is redrawn.
 */
#include "ProgressLine.h"

#include <cstdio>

#include "Console.h"

namespace angoka::cli {
namespace {

// A carriage return, then the terminal sequence that erases to the end of the line.
constexpr const char* kEraseLine = "\r\033[K";

}  // namespace

ProgressLine::ProgressLine(int fd, bool enabled, std::function<Clock::time_point()> now)
    : fd_(fd), enabled_(enabled), now_(std::move(now)) {}

void ProgressLine::Start(std::string name) {
    name_ = std::move(name);
    // Setting drawn_ to the start time makes the first draw wait a full kInterval.
    started_ = drawn_ = now_();
    shown_ = false;
}

void ProgressLine::Report(std::uint64_t done, std::uint64_t total) {
    if (!enabled_) return;
    const Clock::time_point now = now_();
    if (now - drawn_ < kInterval) return;
    drawn_ = now;
    const double seconds = std::chrono::duration<double>(now - started_).count();
    // Decimal megabytes per second. Example: 50,000,000 bytes in 0.5 s gives 100.0. A zero elapsed
    // time shows 0.0 instead of dividing by zero.
    const double rate = seconds > 0 ? static_cast<double>(done) / seconds / 1e6 : 0.0;
    char figures[64];
    if (total == 0) {  // a stream: how much so far, for the size is unknown
        std::snprintf(figures, sizeof figures, ": %.1f MB %.1f MB/s", static_cast<double>(done) / 1e6, rate);
    } else {
        std::snprintf(figures, sizeof figures, ": %3.0f%% %.1f MB/s",
                      100.0 * static_cast<double>(done) / static_cast<double>(total), rate);
    }
    WriteText(fd_, kEraseLine + name_ + figures);
    shown_ = true;
}

void ProgressLine::Clear() {
    if (shown_) WriteText(fd_, kEraseLine);
    shown_ = false;
}

}  // namespace angoka::cli
