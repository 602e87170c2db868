// wrap and extract: the BMP disguise put on and taken off, named from the file's dotted stem.
#include "BmpCodec.h"
#include "Commands.h"
#include "FormatRules.h"
#include "Utf.h"

namespace angoka::cli {
namespace {

// Picks where a job writes: the context's fixed output when it gives one, otherwise the input's
// dotted stem plus `extension`, placed in the job's output folder.
Output OutputOf(const Context& context, const FileJob& job, const std::string& extension) {
    if (std::optional<Output> fixed = context.FixedOutput(job)) return *fixed;
    return {job.outputFolder / (DottedStemOf(job.input.filename().native()) + extension)};
}

}  // namespace

void WrapOne(Context& context, const FileJob& job) {
    // Wrap always names its output with the BMP extension, converted to UTF-8 so it joins the
    // stem's text.
    const Output output = OutputOf(context, job, ToUtf8(kBmpExtension));
    // A refused output ends this job here, before SourceOf is asked for the source and before
    // anything is written.
    if (!context.PrepareOutput(job, output)) return;
    context.FinishWrite(job, output,
                        WrapBmp(context.SourceOf(job), context.DestinationOf(output),
                                context.ProgressFor(job), context.Writing(output)));
}

void ExtractOne(Context& context, const FileJob& job) {
    // Extract takes the --ext value, which ParseCommandLine has already stripped of one leading
    // '.'.
    const Output output = OutputOf(context, job, context.options.extension);
    if (!context.PrepareOutput(job, output)) return;
    context.FinishWrite(job, output,
                        ExtractBmp(context.SourceOf(job), context.DestinationOf(output),
                                   context.ProgressFor(job), context.Writing(output)));
}

}  // namespace angoka::cli
