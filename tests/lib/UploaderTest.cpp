// Multipart uploads against the simulated picture host: whole or chunked by size, the exact bytes
// of a request, progress, the host's answers and every way an upload can break off.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ScopedEnv.h"
#include "ScratchFolder.h"
#include "TaobaoUploader.h"
#include "TraceLog.h"
#include "Uploader.h"
#include "marketsim/MultipartForm.h"
#include "marketsim/PictureUploadPages.h"
#include "marketsim/Server.h"
#include "marketsim/Shop.h"
#include "platform/net.h"
#include "platform/text.h"

namespace {

// The uploader puts this boundary in its Content-Type header, and the expected bodies below are
// built from it byte for byte.
const std::string kBoundary = "----nbceooq13241247ABZ";
const std::string kDelimiter = "--" + kBoundary + "\r\n";
// kClosing begins with CR LF, which ends the data of the last part.
const std::string kClosing = "\r\n--" + kBoundary + "--\r\n";
// A server that answers like the generic upload pages the base uploader was written for.
const char kResultHost[] = "upload.example.test";

std::u16string Wide(const std::string& ansi) { return plat::text::AnsiToUtf16(ansi); }
std::string Gbk(const std::string& utf8) { return plat::text::Utf8ToAnsi(utf8); }

// Bytes that differ from one position to the next, so a chunk in the wrong place shows.
std::string Pattern(size_t size) {
    // 7i alone repeats every 256 bytes. The i/251 term shifts the pattern every 251 bytes: byte
    // 251 is (1757 + 1) & 255 = 222, where 7i alone would give 221.
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

std::string FieldText(const std::string& name, const std::string& value) {
    // Each field part starts with CR LF, which closes the data of the part before it, then the
    // delimiter. It ends straight after its value.
    return "\r\n" + kDelimiter + "Content-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value;
}

std::string FileHead(const std::string& field, const std::string& fileName, const std::string& type) {
    // This is the exact file part header the uploader writes, with no space after "Content-Type:".
    return "Content-Disposition: form-data; name=\"" + field + "\"; filename=\"" + fileName + "\"\r\n" +
           "Content-Type:" + type + "\r\n\r\n";
}

std::vector<marketsim::MultipartPart> PartsOf(const marketsim::HttpRequest& request) {
    std::vector<marketsim::MultipartPart> parts;
    // A body that does not parse as complete multipart fails the test and yields no parts.
    EXPECT_TRUE(marketsim::ParseMultipart(request.body,
                                          marketsim::MultipartBoundary(request.Header("Content-Type")), parts))
        << "not a complete multipart body";
    return parts;
}

struct RecordingListener : ITbUploadListener {
    std::vector<std::u16string> urls;
    std::vector<int> states;
    // The int argument is ignored; only the addresses are kept, in order.
    void OnUploadUrl(int, const char16_t* address) override { urls.push_back(address); }
    void OnUploadState(int state) override { states.push_back(state); }
};

// Every notification as one line of text, in order.
class RecordingProgress : public IUploadProgress {
public:
    std::vector<std::string> events;
    std::function<void(uint64_t total, uint64_t done)> onProgress;

    void OnProgress(uint64_t total, uint64_t done) override {
        events.push_back("progress " + std::to_string(total) + " " + std::to_string(done));
        // onProgress lets a test act at a chosen point of an upload, such as adding a fault or
        // cutting the file.
        if (onProgress) onProgress(total, done);
    }
    void OnFileBegin(const std::u16string& path) override { events.push_back("begin " + Name(path)); }
    void OnFileDone(const std::u16string& path) override { events.push_back("done " + Name(path)); }
    void OnFolderBegin(const std::u16string& folder) override { events.push_back("folder " + Name(folder)); }
    void OnExtraEvent(int value) override { events.push_back("extra " + std::to_string(value)); }
    void OnState(int state) override { events.push_back("state " + std::to_string(state)); }

private:
    static std::string Name(const std::u16string& path) {
        const std::string text = plat::text::Utf16ToAnsi(path);
        // With no '/', npos + 1 wraps to 0 and the whole text is kept.
        return text.substr(text.find_last_of('/') + 1);
    }
};

// A logged-in shop on the simulated picture host, with its session cookie in the process cookie
// store, and the trace log switched on into the test's own folder.
class UploaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_files.Made());
        m_env.Set("XDG_CONFIG_HOME", m_files.PathOf("config"));   // default host names
        ASSERT_TRUE(m_server.Start());
        marketsim::PointProxyAt(m_server);
        marketsim::InstallPictureUploadPages(m_server, m_shop);
        m_server.Route(kResultHost, "/up", [](const marketsim::HttpRequest&) {
            return marketsim::HttpResponse::Text("ok result=1\n");
        });
        m_shop.loggedIn = true;
        plat::net::cookies::Clear();
        plat::net::cookies::Add(marketsim::kPictureHost,
                                m_shop.SessionCookie() + "; path=/");

        // getcwd with a null buffer allocates the text, which is freed right after; a failure
        // falls back to "/". The switch file is looked for in the current folder, so the test
        // folder is made current before the log is re-read.
        char* cwd = getcwd(nullptr, 0);
        m_previousFolder = cwd ? cwd : "/";
        std::free(cwd);
        m_files.Write("trace.txt", "");
        ASSERT_EQ(chdir(m_files.Path().c_str()), 0);
        TraceLog::Reinitialise(m_files.Path());
    }

    void TearDown() override {
        m_server.Stop();
        plat::net::cookies::Clear();
        // The switch is re-read only once the original folder is current again. If chdir fails,
        // the log keeps the test's setting.
        if (chdir(m_previousFolder.c_str()) == 0) TraceLog::Reinitialise();
    }

    static std::u16string PictureUrl(const char* path = marketsim::kLibraryPictureUploadPath) {
        // The query string is part of the address given to SendPicture. Uploads are matched by
        // host and path only.
        return Wide(std::string("http://") + marketsim::kPictureHost + path +
                    "?_input_charset=utf-8&isPublic=false&d=1");
    }
    static std::u16string ResultUrl() { return Wide(std::string("http://") + kResultHost + "/up"); }

    std::vector<marketsim::HttpRequest> PictureUploads() const {
        return m_server.RequestsTo(marketsim::kPictureHost, marketsim::kLibraryPictureUploadPath);
    }

    size_t PictureCount() const {
        auto lock = m_shop.Lock();
        return m_shop.pictures.size();
    }

    std::string Trace() const {
        const std::string path = TraceLog::FilePath();
        // With no trace file yet the text is empty, so any find on it fails.
        return path.empty() ? std::string() : ScratchFolder::Read(path);
    }

    ScratchFolder m_files;
    ScopedEnv m_env;
    marketsim::Shop m_shop;
    marketsim::Server m_server;   // after the shop: stopped before the shop goes
    std::string m_previousFolder;
};

struct SizeCase {
    size_t size;
    std::vector<uint64_t> offsets;   // empty: one request without chunk fields
};

TEST_F(UploaderTest, FileSizeDecidesBetweenOneRequestAndChunks) {
    // Files up to 40960 bytes go in one request. Larger ones go in chunks of 327680 bytes, each
    // with an offset field, and the last one also carries __end. For 700000 bytes the offsets are
    // 0, 327680 and 655360, and the last chunk holds 44640 bytes.
    const SizeCase cases[] = {
        {40960, {}},                       // the largest file that goes whole
        {40961, {0}},                      // one byte more: a single chunk that is also the last
        {700000, {0, 327680, 655360}},     // two full chunks and a short last one
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.size);
        m_server.ClearRequests();
        const std::string bytes = Pattern(c.size);
        const std::string path = m_files.Write("size" + std::to_string(c.size) + ".jpg", bytes);
        RecordingListener listener;
        TaobaoUploader uploader(&listener);
        ASSERT_EQ(uploader.SendPicture(Wide(path), PictureUrl()), 1);

        const auto requests = PictureUploads();
        // A whole upload is one request with no chunk fields, so the expected count is never below
        // 1.
        ASSERT_EQ(requests.size(), std::max<size_t>(1, c.offsets.size()));
        size_t received = 0;
        for (size_t i = 0; i < requests.size(); ++i) {
            const auto parts = PartsOf(requests[i]);
            const marketsim::MultipartPart* offset = marketsim::FindPart(parts, "offset");
            const marketsim::MultipartPart* end = marketsim::FindPart(parts, "__end");
            const marketsim::MultipartPart* photo = marketsim::FindPart(parts, "photo");
            ASSERT_NE(photo, nullptr);
            if (c.offsets.empty()) {
                EXPECT_EQ(offset, nullptr);
                EXPECT_EQ(end, nullptr);
            } else {
                ASSERT_NE(offset, nullptr);
                EXPECT_EQ(offset->data, std::to_string(c.offsets[i]));
                EXPECT_EQ(end != nullptr, i + 1 == requests.size()) << "only the last chunk ends the file";
                // The offset sent must equal the bytes received so far, so chunks arrive in order
                // and without gaps.
                EXPECT_EQ(received, c.offsets[i]);
            }
            received += photo->data.size();
        }
        EXPECT_EQ(received, c.size);

        auto lock = m_shop.Lock();
        ASSERT_FALSE(m_shop.pictures.empty());
        const marketsim::ShopPicture& picture = m_shop.pictures.back();
        // The stored picture must equal the file byte for byte, and Pattern makes any misplaced
        // chunk show.
        EXPECT_TRUE(picture.bytes == bytes) << "the picture space holds other bytes than the file";
        // On success the listener hears the stored address once and no state.
        EXPECT_EQ(listener.urls, std::vector<std::u16string>{Wide(picture.url)});
        EXPECT_TRUE(listener.states.empty());
    }
}

TEST_F(UploaderTest, ChunksOfAnUploadAndTheUploadsAfterItTravelOneConnection) {
    const std::string large = m_files.Write("large.jpg", Pattern(700000));
    const std::string small = m_files.Write("small.jpg", Pattern(2000));
    const size_t before = m_server.ConnectionsAccepted();
    RecordingListener listener;
    ASSERT_EQ(TaobaoUploader(&listener).SendPicture(Wide(large), PictureUrl()), 1);
    ASSERT_EQ(PictureUploads().size(), 3u);
    // ConnectionsAccepted counts new connections, so every chunk request after the first reuses
    // the same connection.
    EXPECT_EQ(m_server.ConnectionsAccepted() - before, 1u) << "three chunks, one connection";

    // Each picture has an uploader (and session) of its own; the server's connection stays.
    ASSERT_EQ(TaobaoUploader(&listener).SendPicture(Wide(small), PictureUrl()), 1);
    ASSERT_EQ(TaobaoUploader(&listener).SendPicture(Wide(large), PictureUrl()), 1);
    // 3 + 1 + 3 = 7: the 2000-byte file goes whole, and the large one goes again in three chunks.
    EXPECT_EQ(PictureUploads().size(), 7u);
    EXPECT_EQ(m_server.ConnectionsAccepted() - before, 1u);
}

TEST_F(UploaderTest, WholeRequestCarriesFileThenFieldsInSetOrder) {
    const std::string bytes = Pattern(3000);
    const std::string path = m_files.Write("banner.PNG", bytes);
    RecordingListener listener;
    TaobaoUploader uploader(&listener);
    uploader.SetField(u"photoName", Wide(Gbk("ornamain旧名")));
    uploader.SetField(u"photoName", Wide(Gbk("ornamain横幅")));   // replaced in place, not appended
    ASSERT_EQ(uploader.SendPicture(Wide(path), PictureUrl()), 1);

    const auto requests = PictureUploads();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Header("Content-Type"), "multipart/form-data, boundary=" + kBoundary);
    // The body holds the file part first, then the set field, then cat_id and compressed as "0",
    // which the test never sets. The .PNG file is labelled image/gif.
    const std::string expected = kDelimiter + FileHead("photo", "banner.PNG", "image/gif") + bytes +
                                 FieldText("photoName", Gbk("ornamain横幅")) + FieldText("cat_id", "0") +
                                 FieldText("compressed", "0") + kClosing;
    EXPECT_TRUE(requests[0].body == expected) << requests[0].body.substr(0, 400);

    auto lock = m_shop.Lock();
    ASSERT_EQ(m_shop.pictures.size(), 1u);
    // The stored name is the last photoName value, so the second SetField replaced the first.
    EXPECT_EQ(m_shop.pictures[0].name, "ornamain横幅");
}

TEST_F(UploaderTest, FolderTextRefererAndCookieTextGoWithTheWholeRequestOnly) {
    const std::string small = m_files.Write("notes.bmp", Pattern(100));
    const std::string large = m_files.Write("big.jpeg", Pattern(50000));
    // The base Uploader is used here with its own file field name and extras.
    Uploader uploader;
    uploader.SetFileFieldName("upfile");
    uploader.SetField(u"album", Wide(Gbk("相册")));
    uploader.SetReferrer(u"http://upload.example.test/form.htm");
    uploader.SetCookieText("extra=1");
    // The folder text is sent as a "folder" part placed before the file part.
    uploader.SetFolderText(Wide(Gbk("店铺")));
    ASSERT_EQ(uploader.AddFile(Wide(small)), 1);
    ASSERT_EQ(uploader.Upload(ResultUrl()), 1);
    // It is set again because the first upload cleared it, and the second request still carries
    // the folder part.
    uploader.SetFolderText(Wide(Gbk("店铺")));   // an upload clears it
    ASSERT_EQ(uploader.AddFile(Wide(large)), 1);
    ASSERT_EQ(uploader.Upload(ResultUrl()), 1);

    const auto requests = m_server.RequestsTo(kResultHost, "/up");
    ASSERT_EQ(requests.size(), 2u);
    const std::string folderPart = "Content-Disposition: form-data; name=\"folder\"\r\n\r\n" + Gbk("店铺") +
                                   "\r\n" + kDelimiter;
    const std::string album = FieldText("album", Gbk("相册"));
    // The 100-byte .bmp file goes whole and is labelled text/plain.
    EXPECT_TRUE(requests[0].body == kDelimiter + folderPart + FileHead("upfile", "notes.bmp", "text/plain") +
                                        Pattern(100) + album + kClosing);
    EXPECT_EQ(requests[0].Header("Referer"), "http://upload.example.test/form.htm");
    EXPECT_NE(requests[0].Header("Cookie").find("extra=1"), std::string::npos);

    // 50000 bytes is over the 40960-byte whole limit, so the file goes as one chunk. offset 0 and
    // __end 1 come after the folder part and before the file part.
    const std::string chunk = kDelimiter + folderPart + "Content-Disposition: form-data; name=\"offset\"\r\n" +
                              "\r\n0\r\n" + kDelimiter + "Content-Disposition: form-data; name=\"__end\"\r\n" +
                              "\r\n1\r\n" + kDelimiter + FileHead("upfile", "big.jpeg", "image/jpeg") +
                              Pattern(50000) + album + kClosing;
    EXPECT_TRUE(requests[1].body == chunk) << requests[1].body.substr(0, 400);
    // The chunked request carries neither the referrer nor the extra cookie text.
    EXPECT_FALSE(requests[1].HasHeader("Referer"));
    EXPECT_EQ(requests[1].Header("Cookie").find("extra=1"), std::string::npos);
}

TEST_F(UploaderTest, ProgressComesPerBlockWholeAndPerChunkChunked) {
    const std::string whole = m_files.Write("whole.gif", Pattern(25000));
    const std::string chunked = m_files.Write("chunked.gif", Pattern(700000));
    RecordingProgress progress;
    Uploader uploader;
    uploader.SetProgress(&progress);
    ASSERT_EQ(uploader.AddFile(Wide(whole)), 1);
    ASSERT_EQ(uploader.AddFile(Wide(chunked)), 1);
    ASSERT_EQ(uploader.Upload(ResultUrl()), 1);
    // The whole upload reports after each 10240-byte block: 10240, 20480, then 25000. The chunked
    // upload reports the offset before each chunk: 0, 327680 and 655360, with no final 700000.
    const std::vector<std::string> expected = {
        "begin whole.gif",   "progress 25000 10240",  "progress 25000 20480",   "progress 25000 25000",
        "done whole.gif",    "begin chunked.gif",     "progress 700000 0",      "progress 700000 327680",
        "progress 700000 655360", "done chunked.gif",
    };
    EXPECT_EQ(progress.events, expected);
}

TEST_F(UploaderTest, FolderFilesFollowQueuedFilesAndTheFolderIsDoneLast) {
    const std::string single = m_files.Write("single.jpg", "1");
    m_files.Write("album/a.jpg", "a");
    m_files.Write("album/inner/b.jpg", "b");
    RecordingProgress progress;
    Uploader uploader;
    uploader.SetProgress(&progress);
    uploader.AddFolder(Wide(m_files.PathOf("album")));
    ASSERT_EQ(uploader.AddFile(Wide(single)), 1);
    ASSERT_EQ(uploader.Upload(ResultUrl()), 1);
    // Queued files go first, even though the folder was added before them. The folder's files
    // follow, the nested folder's included, and the folder is reported done after its last file.
    const std::vector<std::string> expected = {
        "begin single.jpg", "progress 1 1", "done single.jpg", "folder album",
        "begin a.jpg",      "progress 1 1", "done a.jpg",      "begin b.jpg",
        "progress 1 1",     "done b.jpg",   "done album",
    };
    EXPECT_EQ(progress.events, expected);
    // There is one request per file: single, a and b.
    EXPECT_EQ(m_server.RequestsTo(kResultHost, "/up").size(), 3u);
}

TEST_F(UploaderTest, RefusalWithMessageFailsAndKeepsTheReason) {
    {
        auto lock = m_shop.Lock();
        m_shop.pictureUploadRefusal = "图片空间已满";
    }
    // Both a whole and a chunked upload end after the first request when the host answers with a
    // message.
    for (size_t size : {size_t(2000), size_t(700000)}) {
        SCOPED_TRACE(size);
        m_server.ClearRequests();
        const std::string path = m_files.Write("full.jpg", Pattern(size));
        RecordingListener listener;
        TaobaoUploader uploader(&listener);
        EXPECT_EQ(uploader.SendPicture(Wide(path), PictureUrl()), 0);
        // The message is kept for the caller, read back in the code page it was sent in.
        EXPECT_EQ(uploader.AnswerMessage(), Wide(Gbk("图片空间已满")));
        EXPECT_TRUE(listener.urls.empty());
        // The listener hears one state -1 and no address.
        EXPECT_EQ(listener.states, std::vector<int>{-1});
        EXPECT_EQ(PictureUploads().size(), 1u) << "a refused first chunk must end the upload";
    }
    EXPECT_EQ(PictureCount(), 0u);
    // The trace line carries the -1 result of the refused answer.
    EXPECT_NE(Trace().find("Upload server report error,errcode=-1"), std::string::npos);
}

TEST_F(UploaderTest, RequestWithoutSessionCookieIsRefused) {
    // With the cookie store empty the host refuses the request, and the uploader still comes back
    // with a non-empty message.
    plat::net::cookies::Clear();
    const std::string path = m_files.Write("a.jpg", Pattern(500));
    TaobaoUploader uploader;
    EXPECT_EQ(uploader.SendPicture(Wide(path), PictureUrl()), 0);
    EXPECT_FALSE(uploader.AnswerMessage().empty());
    EXPECT_EQ(PictureCount(), 0u);
}

TEST_F(UploaderTest, AnswerWithNeitherAddressNorMessageFails) {
    // Every request to the upload path gets status 500. Both the address and the message stay
    // empty, and the state is -1.
    m_server.AddFault(marketsim::kPictureHost, marketsim::kLibraryPictureUploadPath,
                      marketsim::Fault{marketsim::FaultKind::Status, 500, -1});
    const std::string path = m_files.Write("a.jpg", Pattern(500));
    RecordingListener listener;
    TaobaoUploader uploader(&listener);
    EXPECT_EQ(uploader.SendPicture(Wide(path), PictureUrl()), 0);
    EXPECT_TRUE(uploader.AnswerMessage().empty());
    EXPECT_TRUE(listener.urls.empty());
    EXPECT_EQ(listener.states, std::vector<int>{-1});
    EXPECT_NE(Trace().find("Upload server report error,errcode=-1"), std::string::npos);
}

TEST_F(UploaderTest, ConnectionDroppedMidUploadIsAFailureAndStoresNothing) {
    // Whole: the connection closes halfway through the answer.
    m_server.AddFault(marketsim::kPictureHost, marketsim::kLibraryPictureUploadPath,
                      marketsim::Fault{marketsim::FaultKind::CloseMidAnswer, 200, 1});
    const std::string small = m_files.Write("small.jpg", Pattern(2000));
    RecordingListener smallListener;
    TaobaoUploader smallUpload(&smallListener);
    EXPECT_EQ(smallUpload.SendPicture(Wide(small), PictureUrl()), 0);
    EXPECT_EQ(smallListener.states, std::vector<int>{-1});
    // A break while the answer is being read is traced as an end-request error.
    EXPECT_NE(Trace().find("HttpEndRequest error,errcode="), std::string::npos);

    // Chunked: the first chunk is taken, the connection drops while the second is answered.
    m_server.ClearRequests();
    const std::string large = m_files.Write("large.jpg", Pattern(700000));
    TaobaoUploader largeUpload;
    RecordingProgress dropper;
    // Progress at 327680 comes just before the second chunk is sent, so the fault hits that chunk.
    dropper.onProgress = [this](uint64_t, uint64_t done) {
        if (done == 327680)
            m_server.AddFault(marketsim::kPictureHost, marketsim::kLibraryPictureUploadPath,
                              marketsim::Fault{marketsim::FaultKind::CloseMidAnswer, 200, 1});
    };
    largeUpload.SetProgress(&dropper);   // the fault goes in before the second chunk
    EXPECT_EQ(largeUpload.SendPicture(Wide(large), PictureUrl()), 0);
    // There are two requests: the accepted first chunk and the dropped second one. The third is
    // never sent and no picture is stored.
    EXPECT_EQ(PictureUploads().size(), 2u) << "no chunk may follow a dropped one";
    // Here the failure is traced as a send-request error.
    EXPECT_NE(Trace().find("HttpSendRequest error,errcode="), std::string::npos);
    EXPECT_EQ(PictureCount(), 0u);
}

TEST_F(UploaderTest, FileThatVanishesOrShrinksIsNotReportedAsSent) {
    // Gone between listing and upload: refused before anything is sent.
    RecordingListener listener;
    TaobaoUploader missing(&listener);
    // The path is never written, so SendPicture returns 0 before any request.
    EXPECT_EQ(missing.SendPicture(Wide(m_files.PathOf("gone.jpg")), PictureUrl()), 0);
    EXPECT_EQ(listener.states, std::vector<int>{-1});

    // Gone between queueing and sending.
    const std::string queued = m_files.Write("queued.jpg", Pattern(100));
    RecordingProgress progress;
    Uploader uploader;
    uploader.SetProgress(&progress);
    ASSERT_EQ(uploader.AddFile(Wide(queued)), 1);
    std::filesystem::remove(queued);
    // The base uploader returns -1 here, after reporting the file as begun and then state -1.
    EXPECT_EQ(uploader.Upload(ResultUrl()), -1);
    EXPECT_EQ(progress.events, (std::vector<std::string>{"begin queued.jpg", "state -1"}));
    EXPECT_NE(Trace().find("Open file error,err="), std::string::npos);
    EXPECT_TRUE(PictureUploads().empty());
    EXPECT_TRUE(m_server.RequestsTo(kResultHost, "/up").empty());

    // Cut short while it is being sent, whole and chunked.
    for (size_t size : {size_t(30000), size_t(700000)}) {
        SCOPED_TRACE(size);
        const std::string path = m_files.Write("shrinking.jpg", Pattern(size));
        RecordingProgress cutter;
        cutter.onProgress = [&path](uint64_t, uint64_t done) {
            if (done > 0 && std::filesystem::file_size(path) > 100) std::filesystem::resize_file(path, 100);
        };
        RecordingListener shrinkListener;
        TaobaoUploader shrinking(&shrinkListener);
        shrinking.SetProgress(&cutter);
        EXPECT_EQ(shrinking.SendPicture(Wide(path), PictureUrl()), 0);
        EXPECT_EQ(cutter.events.back(), "state -1");
    }
    // Across the two sizes, both a send error and a read error are traced.
    EXPECT_NE(Trace().find("Send data error"), std::string::npos);
    EXPECT_NE(Trace().find("ReadFile error"), std::string::npos);
    EXPECT_EQ(PictureCount(), 0u);
}

TEST_F(UploaderTest, NothingQueuedSendsNothingAndEmptyAddressIsRefused) {
    Uploader uploader;
    // An empty queue counts as success and sends nothing.
    EXPECT_EQ(uploader.Upload(ResultUrl()), 1);
    const std::string path = m_files.Write("a.jpg", "x");
    ASSERT_EQ(uploader.AddFile(Wide(path)), 1);
    // An empty address fails, and Requests().empty() shows that no request of any kind was made.
    EXPECT_EQ(uploader.Upload(u""), 0);
    EXPECT_TRUE(m_server.Requests().empty());
    // AddFile refuses a path that does not exist.
    EXPECT_EQ(uploader.AddFile(Wide(m_files.PathOf("missing.jpg"))), 0);
}

struct AnswerCase {
    const char* why;
    std::string answer;   // UTF-8, sent as GBK
    int result;
    std::u16string address;
    std::u16string message;
};

TEST(TaobaoUploaderAnswer, ReadsAddressOrMessage) {
    // ParseAnswer returns 1 whenever <URL> is present, even after a <msg>, and takes the address
    // up to the next tag, or nothing when no tag follows. A <msg> alone gives -1 and the text up
    // to the next tag or the end. Neither marker gives -1 with both empty.
    const AnswerCase cases[] = {
        {"address up to the closing tag", "<URL>http://img.test/i1/9.jpg</URL>", 1, u"http://img.test/i1/9.jpg", u""},
        {"address after other text", "ok<URL>http://a/b.gif</URL><id>3</id>", 1, u"http://a/b.gif", u""},
        {"no tag after the address: empty address, still accepted", "<URL>http://a/b.gif", 1, u"", u""},
        {"an address wins over a message", "<msg>x</msg><URL>u</URL>", 1, u"u", u""},
        {"a message at the very start is found", "<msg>图片太大</msg>", -1, u"", u"图片太大"},
        {"a message later in the answer", "<r><msg>超出容量</msg></r>", -1, u"", u"超出容量"},
        {"a message without a closing tag runs to the end", "<msg>格式错误", -1, u"", u"格式错误"},
        {"neither marker", "<html>server busy</html>", -1, u"", u""},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.why);
        TaobaoUploader uploader;
        const std::string bytes = Gbk(c.answer);
        EXPECT_EQ(uploader.ParseAnswer(bytes.data(), bytes.size()), c.result);
        EXPECT_EQ(uploader.AnswerAddress(), c.address);
        EXPECT_EQ(uploader.AnswerMessage(), c.message);
    }
}

TEST(UploaderAnswer, ReadsTheResultNumber) {
    // The number after "result=" is returned, wherever it stands; with no "result=" the result is
    // 0.
    const std::pair<std::string, int> cases[] = {
        {"result=1", 1}, {"x=2&result=17&y", 17}, {"result=-3", -3}, {"no number here", 0},
    };
    Uploader uploader;
    for (const auto& c : cases)
        EXPECT_EQ(uploader.ParseAnswer(c.first.data(), c.first.size()), c.second) << c.first;
}

TEST(UploaderContentType, FollowsTheExtensionInAnyCase) {
    // Only the last extension counts, so archive.jpg.zip is text/plain, and the match ignores
    // case.
    const std::pair<const char*, const char*> cases[] = {
        {"a.jpg", "image/jpeg"}, {"a.JPEG", "image/jpeg"}, {"a.gif", "image/gif"},
        {"a.PNG", "image/gif"},  // the picture host takes PNG under the GIF label
        {"a.bmp", "text/plain"}, {"noextension", "text/plain"}, {"archive.jpg.zip", "text/plain"},
    };
    for (const auto& c : cases) EXPECT_STREQ(Uploader::ContentTypeFor(c.first), c.second) << c.first;
}

}  // namespace
