// Empty: the target it belongs to only makes the test executables' precompiled header.
