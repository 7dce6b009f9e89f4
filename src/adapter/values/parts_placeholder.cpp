// Replaced by the producers as they are written.
