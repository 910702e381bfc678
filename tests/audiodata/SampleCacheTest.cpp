/*
 * Follows a sample from the client that names a file, through the manager that caches parts, to
 * the loaded frames. Clients of one file share a part, and a purge deletes parts that are neither
 * held by a client nor marked as kept. Missing files become records in FindelFileList, a single
 * instance for the whole process, which is why the fixture empties it around each test. The tests
 * look at the results from outside: stored XML, listener calls, resource counts, weak references
 * and caught errors. Changes made by undo arrive through the message loop, so those tests have to
 * pump it before they look.
 */
#include "Orbolib/audiodata/AudioDataClient.h"
#include "Orbolib/audiodata/AudioDataPart.h"
#include "Orbolib/audiodata/FindelFileList.h"
#include "Orbolib/audiodata/LoadFileToSound.h"
#include "Orbolib/audiodata/ResourceManager.h"

#include "AllocationCounter.h"
#include "SampleFixtures.h"
#include "TestHelpers.h"

#include <functional>
#include <gtest/gtest.h>
#include <juce_cryptography/juce_cryptography.h>
#include <thread>

using namespace sampleFixtures;

namespace
{
// Logs the listener calls: the part announced by each change, with null for a release, and the
// number of warnings given beforehand. The logged pointers are compared but not followed, so they
// may outlive their parts.
struct DataLog : public AudioDataClientListener
{
    void audioDataChanged (AudioDataPart* data) override { changes.add (data); }
    void audioDataWillChange() override { ++willChange; }

    juce::Array<AudioDataPart*> changes;
    int willChange = 0;
};

class SampleCacheTest : public ::testing::Test
{
protected:
    // Records left by an earlier test would otherwise be counted by the tests that expect exactly
    // one.
    void SetUp() override { FindelFileList::getInstance()->clear(); }

    void TearDown() override
    {
        FindelFileList::getInstance()->clear();
        // The clients are locals of the test body and are gone by now, so they no longer hold
        // parts back from this purge.
        manager->purge();
    }

    ResourceManager::Ptr manager{new ResourceManager()};
    TempFolder folder;
    ErrorCatcher errors;
};

juce::String md5Of (const juce::File& file)
{
    return juce::MD5 (file).toHexString();
}
} // namespace

TEST_F (SampleCacheTest, storesPathMd5AndAUidOnlyWhenItIsNotNull)
{
    const auto file = folder.audio ("a.wav", makeSignal (1, 300));

    // A client without a file writes an empty path and its uid of 32 characters. Once a file is
    // set, the path and the MD5 identify the sample and the uid is left out.
    AudioDataClient fresh (false, manager.get());
    const auto unset = fresh.createClientXml();
    EXPECT_EQ (unset->getTagName(), "audiodataclient");
    EXPECT_EQ (unset->getStringAttribute ("path"), "");
    EXPECT_EQ (unset->getStringAttribute ("uid"), fresh.getUid().toString());
    EXPECT_EQ (unset->getStringAttribute ("uid").length(), 32);

    AudioDataClient client (false, manager.get());
    // The first false means that no data is requested: the path and the MD5 are known afterwards,
    // but the manager has no part yet.
    client.setFile (file, false, false);
    const auto xml = client.createClientXml();
    EXPECT_EQ (xml->getStringAttribute ("path"), file.getFullPathName());
    EXPECT_FALSE (xml->hasAttribute ("uid"));

    const auto md5 = xml->getStringAttribute ("md5");
    EXPECT_EQ (md5, md5Of (file));
    EXPECT_EQ (md5.length(), 32);
    EXPECT_TRUE (md5.containsOnly ("0123456789abcdef"));
    EXPECT_EQ (manager->getNumResources(), 0) << "nothing requested";

    AudioDataClient restored (false, manager.get());
    // Restoring brings back the file and the MD5 from the XML and, like the setFile above, makes
    // no part.
    restored.restoreFromXml (*xml);
    EXPECT_EQ (restored.getFile(), file);
    EXPECT_EQ (restored.getMd5(), md5);
    EXPECT_TRUE (restored.isMd5Known());
    EXPECT_FALSE (restored.hasAudioDataPart());

    AudioDataClient byUid (false, manager.get());
    byUid.restoreFromXml (*juce::parseXML ("<audiodataclient uid='00112233445566778899aabbccddeeff'/>"));
    EXPECT_EQ (byUid.getUid().toString(), "00112233445566778899aabbccddeeff");
    EXPECT_EQ (byUid.getFile(), juce::File());
}

TEST_F (SampleCacheTest, settingTheSameFileDoesNothing)
{
    const auto file = folder.audio ("a.wav", makeSignal (1, 300));
    AudioDataClient client (false, manager.get());
    client.setFile (file, true, false);
    ASSERT_TRUE (client.hasAudioDataPart());

    const juce::String uid ("00112233445566778899aabbccddeeff");
    // Puts the client into a state that a working setFile would change: it has a uid, which
    // setting a file clears, and no part, which a request would fetch. The XML has no path, so the
    // client still names the same file and the call below has nothing to do.
    client.restoreFromXml (*juce::parseXML ("<audiodataclient uid='" + uid + "'/>"));
    client.releaseResource();

    client.setFile (file, true, false);
    EXPECT_FALSE (client.hasAudioDataPart()) << "no request";
    EXPECT_EQ (client.getUid().toString(), uid);
}

TEST_F (SampleCacheTest, aMissingPathFilesOneRecordAndKeepsTheDataAndMd5)
{
    const auto file = folder.audio ("a.wav", makeSignal (1, 300));
    AudioDataClient client (false, manager.get());
    client.setFile (file, true, false);
    auto* part = client.getAudioDataPart();
    const auto md5 = client.getMd5();
    ASSERT_NE (part, nullptr);

    auto* list = FindelFileList::getInstance();
    // Attached after the first load, so it counts just the changes caused by the missing file.
    ChangeCounter listChanges (*list);

    const auto missing = folder.file ("gone.wav");
    client.setFile (missing, true, false);
    // The second call with the same missing file must add neither a record nor a change message.
    client.setFile (missing, true, false);

    ASSERT_EQ (list->getNumRecords(), 1);
    EXPECT_EQ (listChanges.take(), 1);
    EXPECT_EQ (list->getRecord (0)->getFile(), missing);
    EXPECT_EQ (list->getRecord (0)->getReceiver(), static_cast<FileReciever*> (&client));
    // The client now names the missing file but still has the part and the MD5 of the one it
    // loaded, so getFile and the data describe different files until the missing one is found.
    EXPECT_EQ (client.getAudioDataPart(), part);
    EXPECT_EQ (client.getMd5(), md5);
    EXPECT_EQ (client.getFile(), missing);
    EXPECT_TRUE (errors.errors.isEmpty()) << "a missing file is no error";

    // Once found, the record hands the file back and the client loads it.
    list->getRecord (0)->setFile (file);
    // Applying the record passes the found file to the client as its receiver. It is the file
    // whose part the client still holds, so the pointer stays the same.
    list->getRecord (0)->apply();
    EXPECT_EQ (client.getFile(), file);
    EXPECT_EQ (client.getAudioDataPart(), part);
}

TEST_F (SampleCacheTest, afterARestoreWithMd5AFileOfTheSameNameWithOtherContentIsRefused)
{
    const auto original = folder.audio ("a.wav", makeSignal (1, 300));
    AudioDataClient saved (false, manager.get());
    saved.setFile (original, false, false);
    const auto xml = saved.createClientXml();

    const auto moved = folder.file ("moved").getChildFile ("a.wav");
    // The file keeps its name and content and changes only its folder, so the stored path leads
    // nowhere while the MD5 still fits.
    moved.getParentDirectory().createDirectory();
    ASSERT_TRUE (original.moveFileTo (moved));

    AudioDataClient client (false, manager.get());
    // The stored path does not exist, so the restore files a record with this client as its
    // receiver.
    client.restoreFromXml (*xml);
    ASSERT_EQ (FindelFileList::getInstance()->getNumRecords(), 1);
    auto* record = FindelFileList::getInstance()->getRecord (0);

    const auto impostor = folder.file ("other").getChildFile ("a.wav");
    impostor.getParentDirectory().createDirectory();
    // The name is the same, but two channels in place of one give other bytes and so another MD5.
    writeAudio (impostor, makeSignal (2, 300));

    EXPECT_FALSE (client.acceptsFile (impostor));
    // The record must agree with the client it asks on behalf of: the impostor fails by its
    // content, the moved file passes, and a file that does not exist is refused too.
    EXPECT_FALSE (record->canAccept (impostor));
    EXPECT_TRUE (record->canAccept (moved));
    EXPECT_FALSE (record->canAccept (folder.file ("nowhere.wav")));

    // A stored reference without an MD5 takes any readable file of that name.
    AudioDataClient withoutMd5 (false, manager.get());
    withoutMd5.restoreFromXml (
        *juce::parseXML ("<audiodataclient path='" + original.getFullPathName() + "'/>"));
    EXPECT_TRUE (withoutMd5.acceptsFile (impostor));
    EXPECT_FALSE (withoutMd5.acceptsFile (folder.file ("notes.txt")));
}

TEST_F (SampleCacheTest, anEmptyStoredPathReleasesTheDataAndTellsTheListeners)
{
    const auto file = folder.audio ("a.wav", makeSignal (1, 300));
    AudioDataClient client (false, manager.get());
    DataLog log;
    client.addListener (&log);
    client.setFile (file, true, false);
    ASSERT_EQ (log.changes.size(), 1);
    EXPECT_EQ (log.changes[0], client.getAudioDataPart());

    client.restoreFromXml (*juce::parseXML ("<audiodataclient path='' md5=''/>"));
    EXPECT_FALSE (client.hasAudioDataPart());
    // A release is announced as a change to null, after its own warning: one for the load and one
    // for the release make the 2 below.
    EXPECT_EQ (log.changes.getLast(), nullptr);
    EXPECT_EQ (log.willChange, 2);
    // Without a part the accessors answer with null and 0.0, so callers can ask without checking
    // first.
    EXPECT_EQ (client.getChannelPointer (0), nullptr);
    EXPECT_EQ (client.getNumSamples(), 0.0);
}

TEST_F (SampleCacheTest, twoClientsShareOnePartThatAPurgeDeletesOnceBothReleased)
{
    const auto file = folder.audio ("a.wav", makeSignal (2, 1000));
    AudioDataClient a (false, manager.get()), b (false, manager.get());
    a.setFile (file, true, false);
    b.setFile (file, true, false);

    ASSERT_NE (a.getAudioDataPart(), nullptr);
    EXPECT_EQ (a.getAudioDataPart(), b.getAudioDataPart());
    // Equal pointers show that the samples exist once in memory and not once per client.
    EXPECT_EQ (a.getChannelPointer (1), b.getChannelPointer (1));
    EXPECT_EQ (manager->getNumResources(), 1);

    // The weak reference turns null when the part is deleted, which lets the test watch the part
    // without holding it.
    juce::WeakReference<AudioDataPart> part (a.getAudioDataPart());
    a.releaseResource();
    EXPECT_EQ (b.getAudioDataPart(), part.get());
    // One client still holds the part, so this purge must spare it. Only the purge after both have
    // released deletes it.
    manager->purge();
    EXPECT_NE (part.get(), nullptr);

    b.releaseResource();
    EXPECT_NE (part.get(), nullptr) << "cached until a purge";
    manager->purge();
    EXPECT_EQ (part.get(), nullptr);
    EXPECT_EQ (manager->getNumResources(), 0);
}

TEST_F (SampleCacheTest, thePartOfADestroyedLastClientIsNoLongerOfferedAndGoesWithThePurge)
{
    const auto file = folder.audio ("a.wav", makeSignal (1, 1000));
    juce::WeakReference<AudioDataPart> part;

    {
        // This client is destroyed without releasing its part first. A released part stays listed
        // for reuse until a purge, whereas the part of a destroyed last client leaves the list and
        // counts as an orphan.
        AudioDataClient client (false, manager.get());
        client.setFile (file, true, false);
        part = client.getAudioDataPart();
    }

    EXPECT_EQ (manager->getNumResources(), 0);
    EXPECT_EQ (manager->getNumOrphans(), 1);

    AudioDataClient next (false, manager.get());
    next.setFile (file, true, false);
    // The orphan has not been purged yet, so its memory is still taken and the two addresses
    // cannot match by chance.
    EXPECT_NE (next.getAudioDataPart(), part.get());

    manager->purge();
    EXPECT_EQ (part.get(), nullptr);
    EXPECT_NE (next.getAudioDataPart(), nullptr);
}

TEST_F (SampleCacheTest, keptPartsSurvivePurgesAndAPartWithoutItsFileStaysKept)
{
    const auto file = folder.audio ("a.wav", makeSignal (1, 100));
    // The test owns this part itself while the manager lists it. No client holds it, so the kept
    // mark is all that protects it from the purge.
    auto part = std::make_unique<AudioDataPart> (file, manager.get());
    part->setKept (true);
    manager->purge();
    EXPECT_EQ (manager->getNumResources(), 1);

    part->setKept (false);
    EXPECT_FALSE (part->isKept());
    part->setKept (true);
    // With the file present the mark can be taken off. Once the file is gone, setKept (false) has
    // no effect, since the samples could not be read from the disk again.
    file.deleteFile();
    part->setKept (false);
    EXPECT_TRUE (part->isKept());

    // The part's destructor has to take it off the manager's list, or a later purge would work on
    // a deleted part.
    part.reset();
    EXPECT_EQ (manager->getNumResources(), 0) << "a deleted part leaves the list";
}

// A waiting request polls until the progress reaches 1; a part whose file vanished, whose file
// stopped being readable or whose load was stopped used to stay below 1, and the request spun
// for ever.
TEST_F (SampleCacheTest, everyWayOutOfLoadingEndsWithProgressOne)
{
    struct Client : public AudioDataClient
    {
        Client (ResourceManager* m, bool stopAtOnce)
            : AudioDataClient (false, m)
            , stop (stopAtOnce)
        {
        }

        // Makes the part without looking at the file first, as a cache entry made earlier would be.
        Resource* createResource() override
        {
            auto* part = new AudioDataPart (getFile(), getManager());

            // Signalled before the load begins, so that the load finds the request at its first
            // look.
            if (stop)
                part->signalThreadShouldExit();

            return part;
        }

        bool stop;
    };

    const auto garbage = folder.file ("garbage.wav");
    garbage.replaceWithText ("this is not a WAV file at all, but it is a file");

    // Such a client gets a part even for a file that cannot be read. The part then has no samples,
    // and its progress must still reach 1.
    Client unreadable (manager.get(), false);
    unreadable.setFile (garbage, true, true);
    ASSERT_TRUE (unreadable.hasAudioDataPart());
    EXPECT_EQ (unreadable.getAudioDataPart()->getProgress(), 1.0);
    EXPECT_EQ (unreadable.getNumSamples(), 0.0);
    EXPECT_EQ (unreadable.getSampleRate(), 0.0);
    EXPECT_EQ (unreadable.getChannelPointer (1), nullptr);
    ASSERT_EQ (errors.errors.size(), 1);
    EXPECT_TRUE (errors.errors[0].startsWith (garbage.getFullPathName() + ": "));

    const auto longFile = folder.audio ("long.wav", makeSignal (2, 20000));
    Client stopped (manager.get(), true);
    stopped.setFile (longFile, true, true);
    ASSERT_TRUE (stopped.hasAudioDataPart());
    EXPECT_EQ (stopped.getAudioDataPart()->getProgress(), 1.0);
    // The stop was requested beforehand, yet 4096 of the 20000 frames arrive: one stretch is read
    // before the request takes effect, and the part then reports what it has, not the file's
    // length.
    EXPECT_EQ (stopped.getNumSamples(), 4096.0) << "the frames read before the stop";

    const auto vanished = folder.audio ("vanished.wav", makeSignal (1, 100));
    // The part is made while the file exists, and the file goes before the load starts, so it is
    // the load itself that meets the missing file.
    AudioDataPart part (vanished, manager.get());
    vanished.deleteFile();
    part.startLoading();
    EXPECT_EQ (part.getProgress(), 1.0);
    EXPECT_EQ (part.getBuffer(), nullptr);
    // Still the single error of the garbage file: neither the stopped load nor the vanished file
    // reports one.
    EXPECT_EQ (errors.errors.size(), 1);
}

TEST_F (SampleCacheTest, aDamagedWavGivesNoDataAndOneError)
{
    auto signal = makeSignal (2, 500);
    const auto file = folder.audio ("damaged.wav", signal);

    // The channel count of the format chunk becomes 0.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    auto* data = static_cast<char*> (bytes.getData());
    // The chunks begin after the 12 bytes of "RIFF", length and "WAVE".
    size_t fmt = 12;

    // Checking for 4 remaining bytes first keeps the comparison inside the block when no format
    // chunk is found.
    while (fmt + 4 <= bytes.getSize() && std::memcmp (data + fmt, "fmt ", 4) != 0)
        ++fmt;

    // Fails if the search ran to the end, and makes sure that the two bytes written next lie
    // inside the block.
    ASSERT_LT (fmt + 12, bytes.getSize());
    // The chunk's 8-byte header and the 2-byte format tag come before the channel count, so its
    // two bytes are at 10 and 11.
    data[fmt + 10] = 0;
    data[fmt + 11] = 0;
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

    AudioDataClient client (false, manager.get());
    client.setFile (file, true, true);

    EXPECT_FALSE (client.hasAudioDataPart());
    EXPECT_EQ (client.getNumSamples(), 0.0);
    EXPECT_EQ (client.getSampleRate(), 0.0);
    EXPECT_EQ (manager->getNumResources(), 0);
    ASSERT_EQ (errors.errors.size(), 1);
    EXPECT_TRUE (errors.errors[0].startsWith (file.getFullPathName() + ": ")) << errors.errors[0];

    // A client that holds a sample keeps it, its file and its MD5.
    const auto good = folder.audio ("good.wav", signal);
    AudioDataClient holding (false, manager.get());
    holding.setFile (good, true, false);
    const auto md5 = holding.getMd5();
    // A damaged file leaves the client as it was, its file name included. A missing file differs
    // there: it becomes the client's file while the old data stays.
    holding.setFile (file, true, false);
    EXPECT_EQ (holding.getLoadedFile(), good);
    EXPECT_EQ (holding.getFile(), good);
    EXPECT_EQ (holding.getMd5(), md5);
    EXPECT_EQ (holding.getNumSamples(), 500.0);
    // The damaged file is reported once for each client that asked for it.
    EXPECT_EQ (errors.errors.size(), 2);
}

// Headers are untrusted: a refused file gives no data and one error through the cache's hook, a
// claim larger than the file is cut to what it holds, and nothing is ever allocated by a claim.
TEST_F (SampleCacheTest, damagedFilesGiveNoDataOrOnlyTheFramesTheyHold)
{
    const auto stereo = makeSignal (2, 1000);
    const int frames = stereo.getNumSamples();

    // A refused case must leave no part and one error. The others must load without an error and
    // then pass their own check.
    struct Case
    {
        const char* name;
        const char* extension;
        std::function<juce::MemoryBlock()> bytes;
        bool refused;
        std::function<void (const AudioDataPart&)> check; // for a file that loads
    };

    // The frames written, then at most a header's worth of zeros (the header counts as data when a
    // chunk claims more than the file holds), within one 16-bit step.
    const auto holdsTheWrittenFrames = [&] (const AudioDataPart& part)
    {
        const auto* buffer = part.getBuffer();
        // An ASSERT leaves this lambda alone, so a null buffer is not followed here, while the
        // loop over the cases goes on.
        ASSERT_NE (buffer, nullptr);
        ASSERT_EQ (buffer->getNumChannels(), 2);
        ASSERT_GE (buffer->getNumSamples(), frames);
        EXPECT_LE (buffer->getNumSamples(), frames + 64);

        for (int c = 0; c < 2; ++c)
        {
            for (int i = 0; i < frames; ++i)
                ASSERT_NEAR (buffer->getSample (c, i), stereo.getSample (c, i), 1.0f / 32768.0f)
                    << c << " " << i;

            // A default range is 0 to 0, so each frame beyond the written ones has to be silent.
            EXPECT_EQ (buffer->findMinMax (c, frames, buffer->getNumSamples() - frames),
                       juce::Range<float>());
        }
    };

    const Case cases[] = {
        {"WAV cut inside its header", ".wav",
         [&]
         {
             auto b = encodeAudio (".wav", stereo);
             // Twelve bytes from the chunk's id is 4 bytes into its body: the format tag and the
             // channel count are there, and the file ends before the sample rate.
             b.setSize (findChunk (b, "fmt ") + 12);
             return b;
         },
         true, {}},
        {"random bytes", ".wav",
         []
         {
             juce::MemoryBlock b (4096);
             // The fixed seed gives the same bytes in each run, so a failure can be repeated.
             juce::Random (99).fillBitsRandomly (b.getData(), b.getSize());
             return b;
         },
         true, {}},
        {"zero-length file", ".wav", [] { return juce::MemoryBlock(); }, true, {}},
        {"text file named .wav", ".wav",
         []
         {
             const juce::String text ("a text file, not audio\n");
             return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
         },
         true, {}},
        {"WAV claiming 0xFFFFFFFF channels", ".wav",
         [&]
         {
             auto b = encodeAudio (".wav", stereo);
             putBytes (b, findChunk (b, "fmt ") + 8 + 2, 0xffff, 2); // JUCE sign-extends it
             return b;
         },
         true, {}},
        {"AIFF with a negative length", ".aiff",
         [&]
         {
             auto b = encodeAudio (".aiff", stereo);
             // The frame count of an AIFF follows the 2-byte channel count in the COMM chunk. It
             // is big-endian, hence the true, and 0x80000000 read as a signed number is the lowest
             // 32-bit value.
             putBytes (b, findChunk (b, "COMM") + 8 + 2, 0x80000000u, 4, true);
             return b;
         },
         true, {}},
        {"WAV whose data chunk claims more frames than the file holds", ".wav",
         [&]
         {
             auto b = encodeAudio (".wav", stereo);
             putBytes (b, findChunk (b, "data") + 4, 0xfffffff0u, 4);
             return b;
         },
         false, holdsTheWrittenFrames},
        {"FLAC whose header claims 2^32 - 1 frames", ".flac",
         [&]
         {
             auto b = encodeAudio (".flac", stereo);
             // STREAMINFO's total sample count is the low 36 bits of the 8 bytes at offset 18.
             auto field = juce::ByteOrder::bigEndianInt64 (static_cast<const char*> (b.getData()) + 18);
             // Clears the 36 bits of the count and sets the lower 32. The bits above them hold the
             // sample rate, the channels and the bit depth and must stay, or the file would be
             // damaged in another way.
             field = (field & ~(juce::uint64) 0xfffffffffu) | 0xffffffffu;
             putBytes (b, 18, field, 8, true);
             return b;
         },
         false,
         [&] (const AudioDataPart& part)
         {
             EXPECT_EQ (part.getLength(), frames);
             holdsTheWrittenFrames (part);
         }},
        {"float WAV with NaN and infinities", ".wav",
         [&]
         {
             auto b = encodeAudio (".wav", stereo, 32);
             const auto data = findChunk (b, "data") + 8;
             // The samples are interleaved, 4 bytes each, so frame f of channel c lies at (f * 2 +
             // c) * 4. Frame 20 of channel 1 is at byte 164 of the data.
             putBytes (b, data + (10 * 2 + 0) * 4, 0x7fc00000u, 4); // NaN
             putBytes (b, data + (20 * 2 + 1) * 4, 0x7f800000u, 4); // +inf
             putBytes (b, data + (30 * 2 + 0) * 4, 0xff800000u, 4); // -inf
             return b;
         },
         false,
         [&] (const AudioDataPart& part)
         {
             const auto* buffer = part.getBuffer();
             ASSERT_NE (buffer, nullptr);
             ASSERT_EQ (buffer->getNumSamples(), frames);
             // The three values that are not finite come out as 0. The sample next to the NaN is
             // compared exactly, which works because a 32-bit float file stores it unrounded.
             EXPECT_EQ (buffer->getSample (0, 10), 0.0f);
             EXPECT_EQ (buffer->getSample (1, 20), 0.0f);
             EXPECT_EQ (buffer->getSample (0, 30), 0.0f);
             EXPECT_EQ (buffer->getSample (0, 11), stereo.getSample (0, 11));
         }},
    };

    // The largest honest allocation here is a few hundred kilobytes; any claim above is gigabytes.
    constexpr std::size_t claimBound = 16 * 1024 * 1024;

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        const auto file = folder.bytes (juce::String ("damaged") + testCase.extension, testCase.bytes());
        // Cleared for each case, so that the single error expected below belongs to this file.
        errors.errors.clear();

        AudioDataClient client (false, manager.get());
        // Kept outside the scope so that the counter has ended before the checks run, since their
        // messages allocate as well.
        std::size_t largest = 0;
        {
            AllocationCounter allocations;
            client.setFile (file, true, true);
            largest = allocations.getLargest();
        }

        EXPECT_LT (largest, claimBound);

        if (testCase.refused)
        {
            EXPECT_FALSE (client.hasAudioDataPart());
            EXPECT_EQ (client.getNumSamples(), 0.0);
            EXPECT_EQ (client.getSampleRate(), 0.0);
            EXPECT_EQ (client.getChannelPointer (0), nullptr);
            ASSERT_EQ (errors.errors.size(), 1);
            EXPECT_TRUE (errors.errors[0].startsWith (file.getFullPathName() + ": ")) << errors.errors[0];
        }
        else
        {
            ASSERT_TRUE (client.hasAudioDataPart()) << errors.errors.joinIntoString ("\n");
            EXPECT_TRUE (errors.errors.isEmpty()) << errors.errors.joinIntoString ("\n");
            EXPECT_EQ (client.getSampleRate(), rate);
            EXPECT_EQ (client.getAudioDataPart()->getProgress(), 1.0);
            testCase.check (*client.getAudioDataPart());
        }

        // Several cases write to the same file name. A part still cached under it could be handed
        // to the next client in place of the new bytes, so the part is released and purged.
        client.releaseResource();
        manager->purge();
    }
}

TEST_F (SampleCacheTest, everyFormatLoadsWithPaddingAndTheChannelPointersOfItsChannelCount)
{
    const int frames = 5000;

    for (auto name : {"a.wav", "a.aif", "a.flac", "a.ogg"})
    {
        // The channel count goes into the file name, so the twelve files differ and no case meets
        // the part of another.
        for (int channels : {1, 2, 4})
        {
            SCOPED_TRACE (juce::String (name) + ", " + juce::String (channels) + " channels");
            const auto signal = makeSignal (channels, frames);
            const auto file = folder.audio (juce::String (channels) + name, signal);

            AudioDataClient client (false, manager.get());
            client.setFile (file, true, false);
            auto* part = client.getAudioDataPart();
            ASSERT_NE (part, nullptr);
            ASSERT_NE (part->getBuffer(), nullptr);

            EXPECT_EQ (client.getNumSamples(), frames);
            EXPECT_EQ (client.getSampleRate(), rate);
            EXPECT_EQ (part->getNumChannels(), channels);
            EXPECT_EQ (part->getProgress(), 1.0);
            EXPECT_EQ (part->getLoadedSamples(), frames);

            const auto* buffer = part->getBuffer();
            const auto* first = buffer->getReadPointer (0);
            EXPECT_EQ (client.getChannelPointer (1), first);
            // Pointer 1 is the first channel for each count. Pointer 0 is the second channel for a
            // stereo file and the first one for 1 or 4 channels, so it is valid in mono too.
            EXPECT_EQ (client.getChannelPointer (0), channels == 2 ? buffer->getReadPointer (1) : first);

            for (int c = 0; c < channels; ++c)
            {
                const auto* samples = buffer->getReadPointer (c);

                // At least 32 zeros lie on either side of a channel's samples, outside the range
                // that the buffer reports: for 5000 frames, indices -32 to -1 and 5000 to 5031.
                // Code that reads a little past either end meets silence there.
                for (int i = 1; i <= 32; ++i)
                {
                    ASSERT_EQ (samples[-i], 0.0f) << "before, channel " << c;
                    ASSERT_EQ (samples[frames - 1 + i], 0.0f) << "after, channel " << c;
                }

                // The tolerance is this wide because Ogg Vorbis is lossy and does not return the
                // samples that went in.
                EXPECT_NEAR (samples[frames / 2], signal.getSample (c, frames / 2), 0.05f);
            }
        }
    }

    EXPECT_TRUE (errors.errors.isEmpty()) << errors.errors.joinIntoString ("\n");
}

TEST_F (SampleCacheTest, anOverviewOnlyClientLoadsNoSamples)
{
    const auto file = folder.audio ("a.wav", makeSignal (2, 1000));
    // The true makes this an overview-only client. Its part knows the length and the channels but
    // has no sample buffer, and its progress is 1 at once because there are no samples to wait
    // for.
    AudioDataClient client (true, manager.get());
    client.setFile (file, true, false);

    ASSERT_TRUE (client.hasAudioDataPart());
    auto* part = client.getAudioDataPart();
    EXPECT_EQ (part->getBuffer(), nullptr);
    EXPECT_EQ (part->getProgress(), 1.0);
    EXPECT_EQ (part->getLength(), 1000.0);
    EXPECT_EQ (part->getNumChannels(), 2);
    EXPECT_EQ (client.getChannelPointer (0), nullptr);
    EXPECT_EQ (part->createXml(), nullptr) << "no samples, no wavedata";
    // Without samples there is nothing to search, and -1 is the same answer as for a sound that
    // has no crossing.
    EXPECT_EQ (part->findZeroCrossing (10), -1);
}

TEST_F (SampleCacheTest, loadFileToSoundUndoesToThePreviousFile)
{
    const auto first = folder.audio ("first.wav", makeSignal (1, 100));
    const auto second = folder.audio ("second.wav", makeSignal (2, 200));
    auto client = std::make_unique<AudioDataClient> (false, manager.get());
    juce::UndoManager undo;

    undo.beginNewTransaction ("load sample");
    // The undo manager owns the action. A transaction for each load lets one undo take back one
    // file.
    undo.perform (new LoadFileToSound (first, client.get()));
    EXPECT_EQ (client->getLoadedFile(), first);

    undo.beginNewTransaction ("load sample");
    undo.perform (new LoadFileToSound (second, client.get()));
    EXPECT_EQ (client->getLoadedFile(), second);
    EXPECT_EQ (client->getNumSamples(), 200.0);

    undo.undo();
    // The undo posts its change to the message loop, so the client shows the previous file only
    // after the messages have been pumped.
    pumpMessages();
    EXPECT_EQ (client->getLoadedFile(), first);
    undo.undo();
    pumpMessages();
    // Before the first load there was no file, so undoing that load leaves the client without a
    // part.
    EXPECT_FALSE (client->hasAudioDataPart());
    undo.redo();
    pumpMessages();
    EXPECT_EQ (client->getLoadedFile(), first);

    // This action outlives its client. Both calls must notice that and still return true, because
    // JUCE's undo manager drops its history when an action reports failure.
    LoadFileToSound orphaned (second, client.get());
    client.reset();
    EXPECT_TRUE (orphaned.perform());
    EXPECT_TRUE (orphaned.undo());
}

// A change posted by undo belongs to the message thread: an action made elsewhere (a host that
// restores its state on its own thread) must not run it there, beside the message loop.
TEST_F (SampleCacheTest, postedUndoRunsOnlyOnTheMessageThread)
{
    const auto first = folder.audio ("first.wav", makeSignal (1, 100));
    const auto second = folder.audio ("second.wav", makeSignal (1, 200));
    auto client = std::make_unique<AudioDataClient> (false, manager.get());
    AudioDataClient elsewhere (false, manager.get());
    // Loaded here on the message thread, so that the thread below makes a real change of file.
    elsewhere.setFile (first, true, false);
    juce::UndoManager undo;

    undo.perform (new LoadFileToSound (first, client.get()));
    undo.beginNewTransaction();
    undo.perform (new LoadFileToSound (second, client.get()));
    // The undo reports success although its change is just posted. The message loop is left alone
    // until the end, so the change is still waiting while the other thread runs.
    ASSERT_TRUE (undo.undo());

    // The action is made, run and destroyed on the other thread. The join comes before the checks,
    // so they do not overlap with its work.
    std::thread other ([&] { LoadFileToSound (second, &elsewhere).perform(); });
    other.join();
    EXPECT_EQ (elsewhere.getLoadedFile(), second);
    // If the thread had run the waiting change itself, this client would already be back at the
    // first file.
    EXPECT_EQ (client->getLoadedFile(), second) << "the undo waits for the message loop";

    pumpMessages();
    EXPECT_EQ (client->getLoadedFile(), first);
}

TEST_F (SampleCacheTest, zeroCrossingsPreferTheBackwardOneOnATie)
{
    // Frames 0 .. 11; crossings at 3 (between frames 2 and 3) and 8 (between 7 and 8), 11 touches 0.
    const auto file = folder.audio (
        "z.wav", makeMono ({0.5f, 0.4f, 0.3f, -0.2f, -0.3f, -0.4f, -0.5f, -0.1f, 0.2f, 0.3f, 0.4f, 0.0f}),
        32);
    // Stays above zero throughout, so neither direction finds a crossing.
    const auto positive = folder.audio ("p.wav", makeMono ({0.5f, 0.4f, 0.3f, 0.2f, 0.3f, 0.4f}), 32);

    AudioDataClient client (false, manager.get()), flat (false, manager.get());
    client.setFile (file, true, false);
    flat.setFile (positive, true, false);
    auto* part = client.getAudioDataPart();
    ASSERT_NE (part, nullptr);
    ASSERT_NE (flat.getAudioDataPart(), nullptr);

    // Starting points outside the 12 frames count as the nearest end: -40 finds 3 just as 0 does,
    // and 1000 finds 11 just as 12 does. From 7 the crossing at 8 is 1 away and the one at 3 is 4
    // away, so there the forward one wins.
    struct Case
    {
        int frame, crossing;
    };

    // From 5: backward 4 fails, 3 crosses (distance 1); forward 5, 6, 7 fail, 8 crosses (distance 3).
    // From 6: backward 5, 4 fail, 3 (distance 2); forward 6, 7 fail, 8 (distance 2): the backward one.
    for (auto c : {Case{5, 3}, Case{6, 3}, Case{7, 8}, Case{0, 3}, Case{3, 3}, Case{12, 11}, Case{-40, 3},
                   Case{1000, 11}})
        EXPECT_EQ (part->findZeroCrossing (c.frame), c.crossing) << "from " << c.frame;

    EXPECT_EQ (flat.getAudioDataPart()->findZeroCrossing (3), -1);
    EXPECT_EQ (flat.getAudioDataPart()->snap (3.0), Part::noSnap);
    // The fraction is cut off before the search: 6.7 becomes 6, whose tie goes back to 3. Rounded
    // to 7 it would give 8.
    EXPECT_EQ (part->snap (6.7), 3.0);
    // Infinity has no frame to start from, so it gives noSnap, like a sound without a crossing.
    EXPECT_EQ (part->snap (std::numeric_limits<double>::infinity()), Part::noSnap);
}

TEST_F (SampleCacheTest, anOverviewOnlyPartReportsWhatItsOverviewDecodedNotTheClaim)
{
    // The claim is the most frames the loader reads at all; the file holds 1000.
    auto claiming = encodeAudio (".flac", makeSignal (1, 1000));
    setFlacTotal (claiming, (juce::uint64) AudioFormatManagerEx::maxFrames);
    const auto file = folder.bytes ("claims.flac", claiming);

    AudioDataClient client (true, manager.get());
    client.setFile (file, true, false);
    auto* part = client.getAudioDataPart();
    ASSERT_NE (part, nullptr);
    ASSERT_NE (part->getOverviewImage(), nullptr);

    // Until the overview knows, the claim cut to the ceiling; then what it decoded.
    const auto early = part->getLength();
    // The overview's thread may or may not have finished by now, so either length is right here.
    // The exact length can be demanded only after the wait.
    EXPECT_TRUE (early == 1000.0 || early == (double) AudioFormatManagerEx::getFrameLimit (1)) << early;
    ASSERT_TRUE (part->getOverviewImage()->waitForThreadToExit (20000));
    EXPECT_EQ (part->getLength(), 1000.0);
    EXPECT_EQ (client.getNumSamples(), 1000.0);
    EXPECT_TRUE (errors.snapshot().isEmpty()) << errors.snapshot().joinIntoString ("\n");
}

TEST_F (SampleCacheTest, anOverviewOnlyPartOfAFileBeyondTheCeilingReportsTheCeiling)
{
    // The limit counts bytes of decoded samples: 4194304 bytes at 4 per float are 1048576 mono
    // frames. The file really holds 3000000, so it is the sound and not merely the claim that goes
    // beyond the ceiling.
    const ScopedDecodedSizeLimit ceiling (4 << 20); // a million mono frames
    auto bomb = makeFlacBomb (1, 3000000);
    setFlacTotal (bomb, (juce::uint64) AudioFormatManagerEx::maxFrames);
    const auto file = folder.bytes ("bomb.flac", bomb);

    AudioDataClient client (true, manager.get());
    client.setFile (file, true, false);
    auto* part = client.getAudioDataPart();
    ASSERT_NE (part, nullptr);
    // The length is settled and the error reported once the overview's thread has ended, so the
    // wait has to come before both checks.
    ASSERT_TRUE (part->getOverviewImage()->waitForThreadToExit (20000));

    // The length is neither the header's claim nor the 3000000 frames in the file, but the part of
    // them that may be decoded.
    EXPECT_EQ (part->getLength(), (double) AudioFormatManagerEx::getFrameLimit (1));
    const auto reported = errors.snapshot();
    // The part stays usable at the ceiling's length, and the cut is reported once, under the
    // file's full path.
    ASSERT_EQ (reported.size(), 1);
    EXPECT_TRUE (reported[0].startsWith (file.getFullPathName() + ": ")) << reported[0];
    EXPECT_TRUE (reported[0].contains ("too long to load")) << reported[0];
}
