/*
 * Sorts instrument kinds with fixed switches, and the IInstrument queries pass their own
 * InstrumentKind() to the same free functions, so a bare kind and an instrument of that kind give
 * the same answer.
 */
#include "instruments/instrument.h"

bool IsRangeLimitedKind(tInstrumentKind kind)
{
    switch (kind) {
    case tInstrumentKind::Piano:
    case tInstrumentKind::Guitar:
    case tInstrumentKind::SolfegeKeys:
    case tInstrumentKind::AnswerButtons:
        return true;
    // A kind added to the enum lands here until it is listed above.
    default:
        return false;
    }
}

bool IsExternalKind(tInstrumentKind kind)
{
    return kind == tInstrumentKind::MidiKeyboard || kind == tInstrumentKind::Microphone;
}

int PlaybackRoleOf(tInstrumentKind kind)
{
    switch (kind) {
    case tInstrumentKind::Piano:
        return 1;
    case tInstrumentKind::Guitar:
        return 2;
    default:
        return 0;
    }
}

bool IInstrument::IsRangeLimited() const { return IsRangeLimitedKind(InstrumentKind()); }

bool IInstrument::IsExternal() const { return IsExternalKind(InstrumentKind()); }

int IInstrument::PlaybackRole() const { return PlaybackRoleOf(InstrumentKind()); }
