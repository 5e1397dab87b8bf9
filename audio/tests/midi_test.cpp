/*
 * Checks MIDI input and output against loopback ports, which record the bytes sent to a
 * destination and inject packets at a source. Plain functions for parsing, remote codes, held
 * notes and switches are tested first, by tables and direct calls. The fixture then adds a message
 * queue, a recording sleeper and a fake dialog host, so posted messages, pauses and error boxes
 * can be inspected. Several settings are global, so tests put them back to neutral values when
 * done.
 */
#include "audio/midiin.h"
#include "audio/midiout.h"

#include <gtest/gtest.h>

#include "core/tests/fake_dialog_host.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/midiports.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Each scoped object stands after the fake it installs, so it is destroyed first and the global
// hook never outlives its target.
struct MidiTest : ::testing::Test {
    MidiPorts::LoopbackBackend ports;
    MidiPorts::ScopedMidiBackend scopedPorts{ports};
    Messages::MessageQueue queue;
    Messages::ScopedMessagePoster scopedPoster{queue};
    RecordingSleeper sleeper;
    ScopedSleeper scopedSleeper{sleeper};
    FakeDialogHost dialogs;
    DialogHelpers::ScopedDialogHost scopedDialogs{dialogs};
};

}  // namespace

TEST(MidiParse, PacketRules)
{
    struct Case {
        const char* what;
        Bytes packet;
        std::vector<std::uint32_t> messages;
    };
    // A message is packed with the status in the low byte and the data bytes above it: 90 3C 40
    // becomes 0x403C90. Data bytes without a status of their own are skipped.
    const Case cases[] = {
        {"sysex drops the whole packet", {0xF0, 0x7E, 0xF7, 0x90, 0x3C, 0x40}, {}},
        {"no running status", {0x90, 0x3C, 0x40, 0x3E, 0x40}, {0x403C90}},
        {"pitch bend ignored", {0xE0, 0x00, 0x40}, {}},
        {"channel pressure ignored", {0xD3, 0x10}, {}},
        {"note on velocity 0 delivered as it is", {0x91, 0x3C, 0x00}, {0x003C91}},
        {"note off, controller, program change", {0x80, 0x40, 0x10, 0xB2, 0x40, 0x7F, 0xC5, 0x07},
         {0x104080, 0x7F40B2, 0x07C5}},
        {"incomplete message", {0x90, 0x3C}, {}},
        {"cut short by a status", {0x90, 0x3C, 0xC0, 0x05}, {0x05C0}},
        {"empty packet", {}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Midi::ParseMidiPacket(c.packet.data(), c.packet.size()), c.messages) << c.what;
}

TEST(MidiRemoteCode, PackAndUnpack)
{
    // Bits 0-4 hold the channel, bit 5 the assigned flag, the bits from 12 on the type and those
    // from 16 on data1: 16 + 0x20 = 0x30, 1 << 12 = 0x1000, 64 << 16 = 0x400000.
    EXPECT_EQ(Midi::PackRemoteCode(16, 1, true, 64), 0x00401030u);
    EXPECT_EQ(Midi::PackRemoteCode(40, 9, false, 300), 0x007F2010u);   // limited to 16, 2, 127
    struct Case {
        std::uint32_t code;
        int channel, type;
        bool assigned;
        int data1;
    };
    // Unpacking limits the fields as packing does, so a damaged code still yields usable numbers:
    // in 0x0005F003 the type bits read 15 and become 2.
    const Case cases[] = {
        {0x00401030, 16, 1, true, 64},
        {0x0000001F, 16, 0, false, 0},    // channel above 16 reads as 16
        {0x0005F003, 3, 2, false, 5},     // type above 2 reads as 2
        {0x00800000, 0, 0, false, 127},   // bit 23 reads as 127
    };
    for (const auto& c : cases) {
        const auto r = Midi::UnpackRemoteCode(c.code);
        EXPECT_EQ(r.channel, c.channel) << std::hex << c.code;
        EXPECT_EQ(r.type, c.type) << std::hex << c.code;
        EXPECT_EQ(r.assigned, c.assigned) << std::hex << c.code;
        EXPECT_EQ(r.data1, c.data1) << std::hex << c.code;
    }
}

TEST(MidiHeldNotes, SortedInsertAndRemove)
{
    auto& held = Midi::HeldNotes();
    // The held notes are global, so the list is emptied here and again at the end.
    held.count = 0;
    for (int n : {64, 55, 60})
        Midi::AddHeldNote(n);
    // A note held twice has two entries, and one removal takes away just one of them.
    Midi::AddHeldNote(60);
    auto notes = [&] { return Bytes(held.notes.begin(), held.notes.begin() + held.count); };
    EXPECT_EQ(notes(), (Bytes{55, 60, 60, 64}));
    Midi::RemoveHeldNote(61);
    EXPECT_EQ(notes(), (Bytes{55, 60, 60, 64}));
    Midi::RemoveHeldNote(60);
    EXPECT_EQ(notes(), (Bytes{55, 60, 64}));
    held.count = 0;
    // The last two of the 130 calls bring notes 0 and 1 again, but the list is full at 128 by
    // then.
    for (int i = 0; i < 130; ++i)
        Midi::AddHeldNote(i % 128);
    EXPECT_EQ(held.count, 128);   // full: further notes are ignored
    held.count = 0;
}

TEST(MidiSwitches, NewPressOnlyOnce)
{
    Midi::SwitchStates().reset();
    // True is returned just for the change from released to pressed. A repeated 127 and the
    // release give false; after the release, 64 is enough for a new press.
    EXPECT_TRUE(Midi::UpdateSwitchState(64, 127));
    EXPECT_FALSE(Midi::UpdateSwitchState(64, 127));
    EXPECT_FALSE(Midi::UpdateSwitchState(64, 0));
    EXPECT_TRUE(Midi::UpdateSwitchState(64, 64));
}

TEST_F(MidiTest, PortOutputSendsClampedBytes)
{
    const int dest = ports.AddDestination("Synth");
    tMIDIOutList list;
    list.AddHardwareOutputs();
    ASSERT_EQ(list.Count(), 1);
    tMIDIOut* out = list.Device(0);
    EXPECT_EQ(out->NoteOn(0, 60, 100), -1);   // never opened
    // Null leaves the choice to the list, which takes the one output there is and opens it.
    list.SelectPitchOutput(nullptr);
    ASSERT_TRUE(out->IsOpen());
    EXPECT_EQ(ports.PortNames().back(), "CX MIDI Out");
    ports.ClearReceived();

    // Bank 130 is split as 1 x 128 + 2, with controller 32 sent before controller 0. Program 200
    // is masked to 200 - 128 = 72, whereas ProgramChange below limits 300 to 127.
    out->SelectProgram(9, 130, 200);
    // The 14-bit value is reduced to its upper seven bits: 0x1FFF >> 7 = 0x3F.
    out->ChannelPressure(0, 0x1FFF);
    // Velocity 0 is raised to 1, since a note-on with velocity 0 means note off in MIDI.
    out->NoteOn(1, 200, 0);
    out->NoteOff(1, 60);
    out->ProgramChange(2, 300);
    out->ShortMsg(0x00FF3CF0);   // system messages are not sent
    EXPECT_EQ(ports.Received(dest), (std::vector<Bytes>{
        {0xB9, 32, 2}, {0xB9, 0, 1}, {0xC9, 72}, {0xD0, 0x3F}, {0x91, 127, 1}, {0x81, 60, 0}, {0xC2, 127}}));
    EXPECT_EQ(out->ProgramNames().size(), 1u);   // bank 130: the drum kit
    EXPECT_EQ(out->ProgramNames()[0].text, "0 - Standard");

    ports.ClearReceived();
    out->SetVolume(150);
    EXPECT_EQ(out->Volume(), 100);
    auto received = ports.Received(dest);
    ASSERT_EQ(received.size(), 16u);
    EXPECT_EQ(received[15], (Bytes{0xBF, 7, 127}));
    ports.ClearReceived();
    // Percent is scaled to 0-127 and rounded: 50 gives 63.5, sent as 64 in controller 7 on all 16
    // channels.
    out->SetVolume(50);
    EXPECT_EQ(ports.Received(dest)[0], (Bytes{0xB0, 7, 64}));
}

TEST_F(MidiTest, AllNotesOffCoversProfileChannelsAndPauses)
{
    const int dest = ports.AddDestination("Synth");
    tMIDIOutList list;
    list.AddHardwareOutputs();
    list.SetSendNoteOff(true);
    // Bit 9 marks channel 9 as used, so that channel alone gets 128 single note-offs ahead of its
    // two controllers.
    Midi::SetProfileChannels([] { return std::uint16_t{1u << 9}; });
    list.SelectPitchOutput(nullptr);
    ports.ClearReceived();
    list.AllNotesOff();
    Midi::SetProfileChannels(nullptr);
    const auto received = ports.Received(dest);
    ASSERT_EQ(received.size(), 16u * 2 + 128);
    EXPECT_EQ(received[18], (Bytes{0x89, 0, 0}));     // channel 9 starts after 9 x 2 controllers
    EXPECT_EQ(received[18 + 127], (Bytes{0x89, 127, 0}));
    EXPECT_EQ(received[18 + 128], (Bytes{0xB9, 123, 0}));
    EXPECT_EQ(sleeper.sleeps, (std::vector<int>{50}));
}

TEST_F(MidiTest, RemovingTheSelectedOutputClearsTheSelection)
{
    ports.AddDestination("A");
    ports.AddDestination("A");
    tMIDIOutList list;
    std::vector<std::string> events;
    list.OnDeviceRemoved = [&](tMIDIOutList& l, tMIDIOut& d) {
        // Looks up the selection from inside the handler, which shows that the device is still
        // selected and alive while the handler runs.
        events.push_back("removed " + std::to_string(d.DeviceIndex()) + (l.GetOutput(0) == &d ? " selected" : ""));
    };
    list.OnOutputClosed = [&](tMIDIOutList&, tMIDIOut& d) { events.push_back("closed"); };
    list.AddHardwareOutputs();
    tMIDIOut* later = list.FindByName("A");
    EXPECT_EQ(later->DeviceIndex(), 1);   // the later of two equal names
    list.SelectPitchOutput(later);
    list.SelectPercussionOutput(later);
    list.RemoveDevice(later);
    EXPECT_EQ(list.GetOutput(0), nullptr);
    EXPECT_EQ(list.GetOutput(1), nullptr);
    EXPECT_EQ(list.Count(), 1);
    // The output served both roles, yet it is closed once, after the removal was announced.
    EXPECT_EQ(events, (std::vector<std::string>{"removed 1 selected", "closed"}));
}

TEST_F(MidiTest, InputPostsMessagesThroughTheListWindow)
{
    const int src = ports.AddSource("Keys");
    ports.AddSource("Keys");
    tMIDIInList list;
    list.AddSources(nullptr);
    std::vector<std::uint32_t> got;
    list.OnMidiIn = [&](tMIDIInList&, std::uint32_t m) { got.push_back(m); };
    Midi::InputDeviceName() = "Keys";
    // The argument is the client that wants the input; it can be read back through MIDIInputClient
    // until DisableInputs resets it to 0.
    list.EnableInput(3);
    ASSERT_NE(list.ActiveInput(), nullptr);
    EXPECT_EQ(list.ActiveInput()->SourceIndex(), 0);   // the first of two equal names
    EXPECT_EQ(Midi::MIDIInputClient(), 3);
    ports.Inject(src, {0x90, 0x3C, 0x40, 0x3E, 0x40});
    ports.Inject(src, {0xF0, 0x01, 0xF7});
    ports.Inject(src, {0xB0, 0x40, 0x7F});
    // Injecting just queues; the handler runs on delivery. Of the three packets, the first gives
    // one message, the sysex none and the controller one.
    EXPECT_EQ(queue.Deliver(), 2u);
    EXPECT_EQ(got, (std::vector<std::uint32_t>{0x403C90, 0x7F40B0}));

    Midi::MIDIInputMuted() = true;
    ports.Inject(src, {0x90, 0x3C, 0x40});
    // Unmuted before the queue is checked: a muted message is dropped on arrival, not held back
    // for later.
    Midi::MIDIInputMuted() = false;
    EXPECT_EQ(queue.Pending(), 0u);

    list.SetActiveInput(nullptr);
    EXPECT_EQ(ports.Listeners(src), 0);
    list.DisableInputs();
    EXPECT_EQ(Midi::MIDIInputClient(), 0);
    Midi::InputDeviceName().clear();
}

TEST_F(MidiTest, NoMidiServiceGivesEmptyListsAndOneMessage)
{
    // Makes the creation of the MIDI client fail, which both the list and the single output below
    // run into.
    ports.clientStatus = -50;
    tMIDIOutList list;
    list.AddHardwareOutputs();
    EXPECT_EQ(list.Count(), 0);
    THWMIDIOut out(0, tMIDIOut::kKindPort, "x");
    EXPECT_FALSE(out.Open());
    EXPECT_FALSE(out.Open());
    // One box for the whole test, although Open failed twice: the error is not repeated at each
    // attempt.
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].message, "MIDIClientCreate error");
    EXPECT_EQ(dialogs.boxes[0].details, "Could not create a MIDI client (status = -50)");
}
