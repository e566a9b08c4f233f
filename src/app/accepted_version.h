// The version of the last package list this shop accepted, kept in the
// program folder so that an older list served again is refused.
//
// The file holds the version's digits and a line end, nothing else. It is
// written in full under a temporary name and then takes the file's place,
// so a run killed meanwhile leaves the old record or the new one, never
// half of one. What a read can find:
// - no file: no list was accepted on this workstation yet (a first run with
//   the vendor's key). Any version is accepted; the list's own validity
//   bounds how old a list can be served then, and the run's log says so.
// - a damaged file (anything but digits and a line end): the last version
//   is unknown, so every list is refused until someone looks at the
//   workstation and removes the file. Accepting would let the very replay
//   the record is there to stop.
#pragma once

#include <cstdint>
#include <string>

inline constexpr const char* kAcceptedVersionFile = "Pacotes.versao";

struct TAcceptedVersion {
    enum class TState { none, known, damaged };
    TState state = TState::none;
    std::uint64_t version = 0; // when known
};

// programDir ends in a separator.
TAcceptedVersion ReadAcceptedVersion(const std::string& programDir);
bool WriteAcceptedVersion(const std::string& programDir, std::uint64_t version);

// Decimal digits only, at most 18 of them (no sign, blank or overflow).
bool ParseVersion(const std::string& digits, std::uint64_t& version);
