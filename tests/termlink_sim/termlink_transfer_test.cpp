// File transfers of the terminal link library end to end, against the files that velquist-sim
// keeps for each terminal.
#include <algorithm>
#include <future>

#include "LinkFixture.h"

namespace {

class TransferTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        id_ = Join("t", 11);
    }

    // Stores a file on the terminal.
    Bytes Store(const std::string& name, std::size_t size) {
        const Bytes content = Content(size, static_cast<unsigned>(size));
        const auto local = Folder() / "to-store";
        WriteFile(local, content);
        sim_.Command("files t " + name + " " + local.string());
        return content;
    }

    // The file that the terminal holds under this name.
    Bytes Stored(const std::string& name) {
        const auto local = Folder() / "stored";
        std::filesystem::remove(local);
        sim_.Command("save t " + name + " " + local.string());
        return ReadFile(local);
    }

    std::string id_;
};

TEST_F(TransferTest, FetchesTheAnswersFileThatGetResearchesNames) {
    const Bytes answers = Store("resp0001.cvs", 1000);
    sim_.Command("researches t resp0001.cvs");
    std::array<std::uint8_t, VQ_RESEARCHES_SIZE> names;
    names.fill(0xEE);
    ASSERT_EQ(vq_send_GetResearches(id_.c_str(), names.data()), VQ_OK);
    const std::string name(reinterpret_cast<const char*>(names.data()));
    EXPECT_EQ(name, "resp0001.cvs");
    sim_.WaitFor("sent t - 65");

    const auto local = Folder() / "resposta.cvs";
    std::uint32_t size = 0;
    EXPECT_EQ(vq_send_GetFile(id_.c_str(), name.c_str(), local.c_str(), &size), VQ_OK);
    EXPECT_EQ(size, 1000u);
    EXPECT_EQ(ReadFile(local), answers);
    sim_.WaitFor("sent t resp0001.cvs 1000");
}

TEST_F(TransferTest, GetFileMovesEverySize) {
    for (std::size_t fileSize : {1, 58, 59, 60, 118, 1181}) {
        SCOPED_TRACE(fileSize);
        const Bytes content = Store("f.bin", fileSize);
        const auto local = Folder() / "got.bin";
        WriteFile(local, Bytes(5000, 1));  // replaced, not appended to
        std::uint32_t size = 0;
        EXPECT_EQ(vq_send_GetFile(id_.c_str(), "f.bin", local.c_str(), &size), VQ_OK);
        EXPECT_EQ(size, fileSize);
        EXPECT_EQ(ReadFile(local), content);
    }
}

TEST_F(TransferTest, TerminalMessagesDuringATransferAreKeptForLater) {
    const Bytes content = Store("big.cvs", 200 * 59);
    sim_.Command("delay t 5");  // a transfer of a second or more
    const auto local = Folder() / "got.cvs";
    auto transfer = std::async(std::launch::async, [&] {
        std::uint32_t size = 0;
        return vq_send_GetFile(id_.c_str(), "big.cvs", local.c_str(), &size);
    });
    sim_.WaitForPacket("t", 36);
    sim_.Command("ping t");
    sim_.Command("key t 5");
    sim_.Command("status t 30");
    EXPECT_EQ(transfer.get(), VQ_OK);
    EXPECT_EQ(ReadFile(local), content);
    sim_.WaitFor("sent t big.cvs");
    const std::vector<std::string> lines = sim_.Lines("");
    const auto at = [&](const std::string& prefix) {
        return std::find_if(lines.begin(), lines.end(),
                            [&](const std::string& line) { return line.starts_with(prefix); });
    };
    EXPECT_LT(at("tx t " + PacketHex(9, Bytes{})), at("sent t big.cvs")) << "sent mid-transfer";
    sim_.WaitFor("pong t");
    sim_.WaitFor("keyack t");
    std::uint8_t key = 0;
    EXPECT_EQ(vq_send_GetKey(id_.c_str(), &key), VQ_OK);
    EXPECT_EQ(key, 5);
    std::uint8_t status = 0;
    EXPECT_TRUE(
        Eventually([&] { return vq_send_GetStatus(id_.c_str(), &status) == VQ_OK && status; }));
    EXPECT_EQ(status, 2);
}

TEST_F(TransferTest, GetFileWithoutLocalPathOnlyAsksTheSize) {
    Store("f.bin", 300);
    std::uint32_t size = 0;
    EXPECT_EQ(vq_send_GetFile(id_.c_str(), "f.bin", "", &size), VQ_OK);
    EXPECT_EQ(size, 300u);
    sim_.WaitFor("aborted t f.bin");
    EXPECT_EQ(vq_send_EnableSS(id_.c_str(), 1), VQ_OK) << "the terminal is idle again";
}

TEST_F(TransferTest, GetFileOfAMissingFileAnswers3AndWritesNothing) {
    const auto local = Folder() / "none.cvs";
    struct Case {
        const char* script;
        const char* name;
    };
    const Case cases[] = {{nullptr, "missing.cvs"}, {"reply t 31 3 1", "f.bin"}};
    Store("f.bin", 10);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        if (test.script != nullptr) {
            sim_.Command(test.script);
        }
        std::uint32_t size = 77;
        EXPECT_EQ(vq_send_GetFile(id_.c_str(), test.name, local.c_str(), &size),
                  VQ_STATUS_INEXISTENT_FILE);
        EXPECT_FALSE(std::filesystem::exists(local));
    }
}

TEST_F(TransferTest, AStatusInPlaceOfADataBlockEndsTheTransfer) {
    Store("f.bin", 200);
    const auto local = Folder() / "got.bin";
    std::uint32_t size = 0;
    sim_.Command("reply t 35 23 1");
    EXPECT_EQ(vq_send_GetFile(id_.c_str(), "f.bin", local.c_str(), &size), 23);
    EXPECT_FALSE(std::filesystem::exists(local));

    std::array<std::uint8_t, VQ_RESEARCHES_SIZE> names{};
    sim_.Command("reply t 35 28 1");
    EXPECT_EQ(vq_send_GetResearches(id_.c_str(), names.data()), 28);
    EXPECT_EQ(vq_send_GetFile(id_.c_str(), "f.bin", local.c_str(), &size), VQ_OK);
}

TEST_F(TransferTest, GetFileCutsLongNamesAndGetDirFileTakesPaths) {
    const Bytes cut = Store("abcdefghijklm", 70);
    const Bytes inFolder = Store("SURV/answers.txt", 130);
    const auto local = Folder() / "got";
    std::uint32_t size = 0;
    EXPECT_EQ(vq_send_GetFile(id_.c_str(), "abcdefghijklmnop", local.c_str(), &size), VQ_OK);
    EXPECT_EQ(sim_.WaitForPacket("t", 31), PacketHex(31, Text("abcdefghijklm")));
    EXPECT_EQ(ReadFile(local), cut);

    EXPECT_EQ(vq_send_GetDirFile(id_.c_str(), "SURV/answers.txt", local.c_str(), &size), VQ_OK);
    EXPECT_EQ(sim_.WaitForPacket("t", 69), PacketHex(69, Text("SURV/answers.txt", 53)));
    EXPECT_EQ(ReadFile(local), inFolder);
    EXPECT_EQ(vq_send_GetDirFile(id_.c_str(), std::string(54, 'p').c_str(), local.c_str(), &size),
              VQ_INVALID_FILE_NAME);
}

TEST_F(TransferTest, SendFileStoresEverySize) {
    for (std::size_t fileSize : {0, 1, 59, 60, 1180, 1181}) {
        SCOPED_TRACE(fileSize);
        const Bytes content = Content(fileSize, 9);
        const auto local = Folder() / "answers.txt";
        WriteFile(local, content);
        EXPECT_EQ(vq_send_SendFile(id_.c_str(), local.c_str()), VQ_OK);
        sim_.WaitFor("stored t answers.txt " + std::to_string(fileSize));
        EXPECT_EQ(Stored("answers.txt"), content);
    }
    Bytes header(20, 0);
    header[0] = 1181 & 0xFF;
    header[1] = 1181 >> 8;
    std::copy_n("answers.txt", 11, header.begin() + 6);
    EXPECT_EQ(sim_.Lines("rx t 1d00").back(), "rx t " + PacketHex(29, header));
}

TEST_F(TransferTest, SendDirFileStoresUnderTheFolder) {
    const Bytes content = Content(100, 4);
    const auto local = Folder() / "answers.txt";
    WriteFile(local, content);
    EXPECT_EQ(vq_send_SendDirFile(id_.c_str(), local.c_str(), "SURV/"), VQ_OK);
    sim_.WaitFor("stored t SURV/answers.txt 100");
    EXPECT_EQ(Stored("SURV/answers.txt"), content);
    Bytes header(60, 0);
    header[0] = 100;
    std::copy_n("SURV/answers.txt", 16, header.begin() + 6);
    EXPECT_EQ(sim_.WaitForPacket("t", 67), PacketHex(67, header));

    const std::string folder(43, 'd');  // 43 + 11 = 54 characters
    EXPECT_EQ(vq_send_SendDirFile(id_.c_str(), local.c_str(), folder.c_str()),
              VQ_INVALID_FILE_NAME);
}

TEST_F(TransferTest, SendFileReportsTheTerminalsAndLocalFailures) {
    const auto local = Folder() / "answers.txt";
    WriteFile(local, Content(100, 5));
    sim_.Command("reply t final 6 1");
    EXPECT_EQ(vq_send_SendFile(id_.c_str(), local.c_str()), 6);
    sim_.Command("reply t 29 22 1");
    EXPECT_EQ(vq_send_SendFile(id_.c_str(), local.c_str()), 22);
    sim_.Command("reply t 27 19 1");
    EXPECT_EQ(vq_send_SendFile(id_.c_str(), local.c_str()), 19);
    sim_.Command("reply t 29 24 1");
    EXPECT_EQ(vq_send_SendFile(id_.c_str(), local.c_str()), VQ_OK) << "24 means go on";
    sim_.WaitFor("stored t answers.txt 100");
    EXPECT_EQ(vq_send_SendFile(id_.c_str(), (Folder() / "missing").c_str()), VQ_ERROR_OPENING_FILE);
}

TEST_F(TransferTest, EraseRemovesTheTerminalsFile) {
    Store("old.cvs", 10);
    Store("SURV/old.cvs", 10);
    EXPECT_EQ(vq_send_EraseFile(id_.c_str(), "old.cvs"), VQ_OK);
    sim_.WaitFor("erased t old.cvs");
    EXPECT_EQ(vq_send_EraseFile(id_.c_str(), "old.cvs"), VQ_STATUS_INEXISTENT_FILE);
    EXPECT_EQ(vq_send_EraseDirFile(id_.c_str(), "SURV/old.cvs"), VQ_OK);
    sim_.WaitFor("erased t SURV/old.cvs");

    EXPECT_EQ(vq_send_EraseFile(id_.c_str(), "abcdefghijklmn"), VQ_INVALID_FILE_NAME);
    EXPECT_EQ(vq_send_EraseDirFile(id_.c_str(), std::string(54, 'p').c_str()),
              VQ_INVALID_FILE_NAME);
    EXPECT_EQ(vq_send_EraseFile(id_.c_str(), "abcdefghijklm"), VQ_STATUS_INEXISTENT_FILE);
    EXPECT_EQ(sim_.WaitForPacket("t", 33), PacketHex(33, Text("old.cvs", 13)));
    EXPECT_EQ(sim_.WaitForPacket("t", 33), PacketHex(33, Text("old.cvs", 13)));
    EXPECT_EQ(sim_.WaitForPacket("t", 33), PacketHex(33, Text("abcdefghijklm")));
}

TEST_F(TransferTest, ATransferThatStopsHalfWayLeavesNoLocalFile) {
    Shorten("REPLY_TIMEOUT_MS", 800);
    Restart();
    id_ = Join("t", 11);
    Store("big.cvs", 2000);
    const auto local = Folder() / "partial.cvs";
    std::uint32_t size = 0;

    sim_.Command("cut t 5 silent");
    EXPECT_EQ(vq_send_GetFile(id_.c_str(), "big.cvs", local.c_str(), &size), VQ_ERROR_RECEIVING);
    EXPECT_FALSE(std::filesystem::exists(local));
    sim_.Command("silent t off");
    EXPECT_EQ(vq_send_EnableSS(id_.c_str(), 1), VQ_OK) << "the link recovers";

    sim_.Command("cut t 5 disconnect");
    EXPECT_NE(vq_send_GetFile(id_.c_str(), "big.cvs", local.c_str(), &size), VQ_OK);
    EXPECT_FALSE(std::filesystem::exists(local));
    sim_.WaitFor("closed t");
    EXPECT_TRUE(WaitForList({}));
}

TEST_F(TransferTest, ASendThatStopsHalfWayFails) {
    Shorten("REPLY_TIMEOUT_MS", 800);
    Restart();
    id_ = Join("t", 11);
    const auto local = Folder() / "answers.txt";
    WriteFile(local, Content(1000, 6));
    sim_.Command("cut t 3 silent");
    EXPECT_EQ(vq_send_SendFile(id_.c_str(), local.c_str()), VQ_REPLY_TIMEOUT);
    sim_.Command("silent t off");
    sim_.Command("cut t 3 disconnect");
    EXPECT_NE(vq_send_SendFile(id_.c_str(), local.c_str()), VQ_OK);
    sim_.WaitFor("closed t");
}

}  // namespace
