/*
 * Pumps a source's records into a sink, whole stretches of lines where they are only copied and
 * single records otherwise. An early return skips End and Finish, so the sink is not completed
 * after a stop or a failure.
 */
#include "app/damage/run.h"

namespace rvane::damage {

fault::Status Run(Records& records, dataset::Sink& writer, const generate::Halt& stop, Copying* copying) {
  const dataset::Table& table = records.Table();
  if (fault::Status begun = writer.Begin(table); !begun.ok()) return begun;
  dataset::Record record;
  for (;;) {
    if (fault::Status stopped = stop.Stopped(); !stopped.ok()) return stopped;
    if (copying != nullptr) {
      if (const std::int64_t ahead = copying->CopiedAhead(); ahead > 0) {
        fault::Result<CopiedLines> lines = records.NextCopiedLines(ahead);
        if (!lines.ok()) return std::move(lines).error();
        // No records means the source cannot give lines here; falling through to a single read
        // keeps the loop moving.
        if (lines->Records > 0) {
          if (fault::Status written = writer.WriteCopied(lines->Lines, lines->Records); !written.ok()) return written;
          // Goes back for a new stop check and a new count before anything more is read.
          continue;
        }
      }
    }
    fault::Result<bool> next =
        copying != nullptr && copying->NextIsCopied() ? records.NextCopied(record) : records.Next(record);
    if (!next.ok()) return std::move(next).error();
    if (!*next) break;
    if (fault::Status written = writer.Write(record); !written.ok()) return written;
  }
  if (fault::Status ended = writer.End(table); !ended.ok()) return ended;
  return writer.Finish();
}

}  // namespace rvane::damage
