// Placeholder until the frame has sources.
