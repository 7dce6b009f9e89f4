#include "app/damage/run.h"

namespace rvane::damage {

fault::Status Run(Records& records, dataset::Sink& writer, const generate::Halt& stop, Copying* copying) {
  const dataset::Table& table = records.Table();
  if (fault::Status begun = writer.Begin(table); !begun.ok()) return begun;
  dataset::Record record;
  for (;;) {
    if (fault::Status stopped = stop.Stopped(); !stopped.ok()) return stopped;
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
