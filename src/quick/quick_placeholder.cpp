// Replaced by the engine as it is written.
