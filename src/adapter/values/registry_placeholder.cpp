// Replaced by the registry as it is written.
