// The one source of the target that owns the libraries' precompiled header
// (library_pch.h); the libraries reuse what it precompiles.
