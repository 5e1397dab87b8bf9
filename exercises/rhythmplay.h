#pragma once

// What the four rhythm exercises share when they play: the program
// settings' metronome switches, the beat count of what the player holds,
// the percussion role of a rhythm voice, and the beat positions inside a
// bar that player events carry. Main thread only.

#include <string>

class tCXClapManager;
class tCXMidiPlayer;
class tCXStaffVoice;
class tCXVoiceListStaff;
class tExerciseBaseClass;
class tTimeSignature;
class TMainTimer;

namespace RhythmPlay {

// Language texts the rhythm exercises share.
constexpr int kTxtReady = 406;
constexpr int kTxtCountIn = 820;
constexpr int kTxtAllRight = 230;
constexpr int kTxtClapPrompt = 830;
constexpr int kTxtListenToAnswer = 831;
constexpr int kTxtPlayingAnswer = 832;
constexpr int kTxtReplays = 838;

// Player event value at the end of a playback.
constexpr int kPlaybackEnd = -2;
bool LeadIn();
bool PlayWithMetronome();
// The program settings' record-with-metronome switch.
bool RecordWithMetronomeSetting();
bool AutoShowRhythm();

// Beats of the longest track at the signature's beat length; 0 without a player or beat.
int BeatsSoFar(const tCXMidiPlayer& player, const tTimeSignature& signature);
// 3 (percussion) for a rhythm or chord voice, else 0.
int ProfileRole(const tCXStaffVoice& voice);
// The player's event values count the beats of a bar from 1.
bool IsFirstBeat(int value);
bool IsLastBeat(int value, const tTimeSignature& signature);

// The exercise's answer manager when it is the clap manager.
tCXClapManager* ClapManagerOf(const tExerciseBaseClass& exercise);

// Every note of the voice gets that display state.
void SetDisplayState(tCXStaffVoice& voice, int state);

void StopTimer(TMainTimer* timer);
void StartTimer(TMainTimer* timer);
// The automatic new question after an answer: passed, or the mode Always.
void StartAutoNewQuestion(const tExerciseBaseClass& exercise, bool passed);
// The metronome display shows the current beat again.
void RepaintMetronome();
bool ClapPadFocused();
void FocusClapPad();

}  // namespace RhythmPlay
