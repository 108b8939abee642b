// The target that precompiles the headers every other target reuses; it has
// no code of its own.
