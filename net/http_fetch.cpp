#include "net/http_fetch.h"

#include "base/charset.h"
#include "base/tool_error.h"
#include "base/version.h"
#include "net/stop.h"

#include <atomic>
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace {

struct Transfer {
    QByteArray body;
    qint64 cap = 0;
    bool tooLarge = false;
    bool keepHead = false; // a body over the cap keeps its first cap bytes
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t->body.size() + qint64(n) > t->cap) {
        if (t->keepHead)
            t->body.append(data, qsizetype(t->cap - t->body.size()));
        t->tooLarge = true;
        return 0; // makes libcurl stop with CURLE_WRITE_ERROR
    }
    t->body.append(data, qsizetype(n));
    return n;
}

struct EasyCleanup {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

// An option this libcurl does not know must stop the request: a libcurl too old for
// CURLOPT_PROTOCOLS_STR would otherwise follow a redirect to any protocol it speaks.
template <typename Value>
void setOption(CURL* c, CURLoption option, const char* name, Value value, const QString& url) {
    const CURLcode rc = curl_easy_setopt(c, option, value);
    if (rc != CURLE_OK)
        throw ToolError(
            QStringLiteral("HTTP 库 libcurl 不接受选项 %1（%2），请升级 libcurl：%3")
                .arg(QLatin1String(name), QString::fromUtf8(curl_easy_strerror(rc)), echoed(url)));
}

struct MultiCleanup {
    void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};

struct ShareCleanup {
    void operator()(CURLSH* s) const { curl_share_cleanup(s); }
};

thread_local FetchSession* currentSession = nullptr;

// How often a transfer looks at its run's stop flag while it waits for the network.
constexpr int kStopPollMs = 50;

// Runs the transfer on a multi handle of its own rather than curl_easy_perform, whose waits
// last up to a second: a stop aborts it within kStopPollMs.
CURLcode perform(CURL* c, const QString& url) {
    std::unique_ptr<CURLM, MultiCleanup> multi(curl_multi_init());
    if (!multi || curl_multi_add_handle(multi.get(), c) != CURLM_OK)
        throw ToolError(QStringLiteral("无法创建 HTTP 请求：%1").arg(echoed(url)));
    struct Detach {
        CURLM* multi;
        CURL* easy;
        ~Detach() { curl_multi_remove_handle(multi, easy); }
    } detach{multi.get(), c};
    for (int running = 1;;) {
        const CURLMcode mc = curl_multi_perform(multi.get(), &running);
        if (mc != CURLM_OK)
            throw ToolError(QStringLiteral("请求失败：%1（%2）")
                                .arg(echoed(url), QString::fromUtf8(curl_multi_strerror(mc))));
        if (running == 0)
            break;
        if (stopRequested())
            throw ToolStopped{};
        curl_multi_poll(multi.get(), nullptr, 0, kStopPollMs, nullptr);
    }
    int queued = 0;
    while (const CURLMsg* m = curl_multi_info_read(multi.get(), &queued))
        if (m->msg == CURLMSG_DONE)
            return m->data.result;
    return CURLE_GOT_NOTHING;
}

QString seconds(std::chrono::milliseconds limit) {
    return QString::number(double(limit.count()) / 1000.0);
}

// The proxy as a message names it: a password in it ("http://user:secret@host:3128") is the
// user's secret, and messages end up in terminals, logs and the history.
QString shownProxy(QString proxy) {
    const qsizetype scheme = proxy.indexOf(QLatin1String("://"));
    const qsizetype start = scheme < 0 ? 0 : scheme + 3;
    // The last "@": a password typed with an "@" in it has its host after the last one.
    const qsizetype at = proxy.lastIndexOf(u'@');
    const qsizetype colon = proxy.indexOf(u':', start);
    if (at > start && colon >= 0 && colon < at)
        proxy.replace(colon + 1, at - colon - 1, QStringLiteral("***"));
    return proxy;
}

const QByteArray kUserAgent = "Mozilla/5.0 (X11; Linux x86_64) Tessivo/" TESSIVO_VERSION;

} // namespace

namespace {

// What libcurl's failures mean, for those whose wording needs nothing of the request: the
// Chinese sentence, and whether it says all that libcurl's English detail would (otherwise the
// detail follows in parentheses, as for a certificate, where it names what is wrong with it).
const struct {
    CURLcode code;
    const char* what;
    bool saysAll;
} kCurlFailures[] = {
    {CURLE_COULDNT_RESOLVE_HOST, "找不到服务器（主机名无法解析）", true},
    {CURLE_PARTIAL_FILE, "响应不完整（连接在传输中途断开）", false},
    {CURLE_RECV_ERROR, "连接被重置（传输中断）", false},
    {CURLE_SEND_ERROR, "连接被重置（传输中断）", false},
    {CURLE_GOT_NOTHING, "服务器没有返回任何数据", true},
    {CURLE_URL_MALFORMAT, "网址无效（只支持 http 和 https）", true},
    {CURLE_UNSUPPORTED_PROTOCOL, "网址无效（只支持 http 和 https）", true},
    {CURLE_PEER_FAILED_VERIFICATION, "SSL 证书无效（服务器的证书未通过验证）", false},
    {CURLE_SSL_CONNECT_ERROR, "SSL 握手失败（无法与服务器建立加密连接）", false},
    {CURLE_SSL_CACERT_BADFILE, "无法读取本机的 CA 证书（请检查 ca-certificates 软件包）", false},
    {CURLE_SSL_CERTPROBLEM, "本机的客户端证书有问题", false},
    {CURLE_SSL_CIPHER, "无法与服务器商定加密算法", false},
    {CURLE_WEIRD_SERVER_REPLY, "服务器的回答无法识别（不是 HTTP 回答）", false},
    {CURLE_HTTP2, "HTTP/2 传输出错", false},
    {CURLE_HTTP2_STREAM, "HTTP/2 传输出错", false},
    {CURLE_BAD_CONTENT_ENCODING, "响应的压缩内容无法解压", false},
    {CURLE_OUT_OF_MEMORY, "内存不足", true},
    {CURLE_PROXY, "代理服务器拒绝了请求或无法应答", false},
};

} // namespace

QString describeFetchFailure(int curlCode, bool tooLarge, const FetchLimits& limits,
                             const char* detail, const QString& url, bool connected) {
    const auto code = CURLcode(curlCode);
    QString what;
    // Whether what says all that libcurl's detail would, in the user's language.
    bool saysAll = true;
    switch (code) {
    case CURLE_COULDNT_RESOLVE_PROXY:
        what = limits.proxy.isEmpty() ? QStringLiteral("找不到代理服务器（代理主机名无法解析）")
                                      : QStringLiteral("找不到代理服务器 %1（代理主机名无法解析）")
                                            .arg(shownProxy(limits.proxy));
        break;
    case CURLE_COULDNT_CONNECT:
        what = limits.proxy.isEmpty() ? QStringLiteral("无法连接到服务器（连接被拒绝或无法到达）")
                                      : QStringLiteral("无法连接到代理服务器 %1 或经它连接到服务器")
                                            .arg(shownProxy(limits.proxy));
        saysAll = false;
        break;
    case CURLE_OPERATION_TIMEDOUT:
        what = connected
                   ? QStringLiteral("请求超时（%1 秒内未完成）").arg(seconds(limits.totalTimeout))
                   : QStringLiteral("连接超时（%1 秒内未连上服务器）")
                         .arg(seconds(std::min(limits.connectTimeout, limits.totalTimeout)));
        break;
    case CURLE_TOO_MANY_REDIRECTS:
        what = QStringLiteral("重定向次数过多（超过 %1 次，可能是重定向循环）")
                   .arg(limits.maxRedirects);
        break;
    case CURLE_FILESIZE_EXCEEDED:
        what = QStringLiteral("响应超过 %1 MB 的上限，已中止").arg(limits.maxBodyBytes >> 20);
        break;
    case CURLE_WRITE_ERROR:
        what = tooLarge
                   ? QStringLiteral("响应超过 %1 MB 的上限，已中止").arg(limits.maxBodyBytes >> 20)
                   : QStringLiteral("无法保存收到的数据");
        break;
    default:
        what = QStringLiteral("请求失败");
        saysAll = false;
        for (const auto& f : kCurlFailures)
            if (f.code == code) {
                what = QString::fromUtf8(f.what);
                saysAll = f.saysAll;
            }
        break;
    }
    if (saysAll)
        return QStringLiteral("%1：%2").arg(what, echoed(url));
    const QString why =
        detail && *detail ? QString::fromUtf8(detail) : QString::fromUtf8(curl_easy_strerror(code));
    return QStringLiteral("%1：%2（%3）").arg(what, echoed(url), why.trimmed());
}

namespace {

// libcurl's set-up loads and seeds the TLS library, which costs more than a command without
// requests spends in all; it is made at the first request instead, once, and is safe from any
// thread in the libcurl of Debian 12 (7.84 and later).
std::once_flag curlReady;
std::atomic<bool> curlStarted{false};

void readyCurl() {
    std::call_once(curlReady, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw ToolError(QStringLiteral("无法初始化 HTTP 库 libcurl"));
        curlStarted = true;
    });
}

} // namespace

CurlGlobal::CurlGlobal() = default;

CurlGlobal::~CurlGlobal() {
    if (curlStarted)
        curl_global_cleanup();
}

// A share handle rather than one multi handle kept for the run: each request keeps the multi
// handle of its own that lets a stop end it within kStopPollMs, and a share is where libcurl
// keeps connections, DNS answers and TLS sessions for easy handles that each start afresh (a
// multi handle would not keep TLS sessions). Only the session's thread uses it, so it needs no
// lock functions: libcurl's shared connection pool is not safe across threads, and a session
// never leaves its thread.
struct FetchSession::Shared {
    Shared() : share((readyCurl(), curl_share_init())) {
        // What this libcurl cannot share stays with each request: slower, not wrong.
        for (const curl_lock_data what :
             {CURL_LOCK_DATA_CONNECT, CURL_LOCK_DATA_DNS, CURL_LOCK_DATA_SSL_SESSION})
            if (share)
                curl_share_setopt(share.get(), CURLSHOPT_SHARE, what);
    }
    std::unique_ptr<CURLSH, ShareCleanup> share;
};

FetchSession::FetchSession() : previous_(currentSession) {
    currentSession = this;
}

FetchSession::~FetchSession() {
    currentSession = previous_;
}

FetchSession* FetchSession::current() {
    return currentSession;
}

FetchSession::Shared& FetchSession::shared() {
    if (!shared_)
        shared_ = std::make_unique<Shared>();
    return *shared_;
}

CurlFetcher::CurlFetcher(FetchLimits limits) : limits_(limits) {}

HttpResponse CurlFetcher::get(const QString& url) {
    return getWithin(url, limits_.totalTimeout);
}

namespace {

// What a finished transfer brought: its body, Content-Type and status.
HttpResponse answerOf(CURL* c, Transfer& t) {
    HttpResponse r;
    r.body = std::move(t.body);
    char* type = nullptr;
    if (curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
        r.contentType = type;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
    return r;
}

// The options every request shares: the address, the protocols, the time-outs, the body's
// sink, the proxy, the certificates and the run's shared connections.
void configure(CURL* c, const QString& url, const FetchLimits& limits, Transfer& t, char* detail,
               const QByteArray& userAgent) {
    const QByteArray wire = wireUrl(url);
#define TESSIVO_SET(option, value) setOption(c, option, #option, value, url)
    TESSIVO_SET(CURLOPT_URL, wire.constData());
    TESSIVO_SET(CURLOPT_PROTOCOLS_STR, "http,https");
    TESSIVO_SET(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    TESSIVO_SET(CURLOPT_ACCEPT_ENCODING, ""); // every encoding this libcurl can decode
    TESSIVO_SET(CURLOPT_CONNECTTIMEOUT_MS, long(limits.connectTimeout.count()));
    TESSIVO_SET(CURLOPT_TIMEOUT_MS, long(limits.totalTimeout.count()));
    TESSIVO_SET(CURLOPT_NOSIGNAL, 1L);
    TESSIVO_SET(CURLOPT_USERAGENT,
                userAgent.isEmpty() ? kUserAgent.constData() : userAgent.constData());
    TESSIVO_SET(CURLOPT_WRITEFUNCTION, onBody);
    TESSIVO_SET(CURLOPT_WRITEDATA, &t);
    TESSIVO_SET(CURLOPT_ERRORBUFFER, detail);
    const QByteArray proxy = limits.proxy.toUtf8();
    if (!proxy.isEmpty())
        TESSIVO_SET(CURLOPT_PROXY, proxy.constData());
    const QByteArray caFile = limits.caFile.toLocal8Bit();
    if (!caFile.isEmpty())
        TESSIVO_SET(CURLOPT_CAINFO, caFile.constData());
    if (FetchSession* session = FetchSession::current())
        if (CURLSH* share = session->shared().share.get())
            TESSIVO_SET(CURLOPT_SHARE, share);
#undef TESSIVO_SET
}

[[noreturn]] void raiseFailure(CURL* c, CURLcode rc, const Transfer& t, const FetchLimits& limits,
                               const char* detail, const QString& url) {
    // A kept connection has no connect time of its own; a request sent on it shows it was up.
    curl_off_t connectTime = 0;
    long requestBytes = 0;
    curl_easy_getinfo(c, CURLINFO_CONNECT_TIME_T, &connectTime);
    curl_easy_getinfo(c, CURLINFO_REQUEST_SIZE, &requestBytes);
    throw ToolError(describeFetchFailure(rc, t.tooLarge, limits, detail, url,
                                         connectTime > 0 || requestBytes > 0));
}

struct Headers {
    QByteArray location;
    QByteArray retryAfter;
    QByteArray robotsTag;
    QList<QByteArray> cookies;
};

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* h = static_cast<Headers*>(user);
    const size_t n = size * count;
    const QByteArray line = QByteArray(data, qsizetype(n)).trimmed();
    // An interim answer (100 Continue) comes before the real one.
    if (line.startsWith("HTTP/")) {
        *h = {};
        return n;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
        return n;
    const QByteArray name = line.left(colon).trimmed().toLower();
    const QByteArray value = line.mid(colon + 1).trimmed();
    if (name == "location")
        h->location = value;
    else if (name == "retry-after")
        h->retryAfter = value;
    else if (name == "x-robots-tag")
        h->robotsTag += h->robotsTag.isEmpty() ? value : ", " + value;
    else if (name == "set-cookie")
        h->cookies << value.split(';').constFirst().trimmed();
    return n;
}

std::unique_ptr<CURL, EasyCleanup> startRequest(const QString& url) {
    if (stopRequested())
        throw ToolStopped{};
    readyCurl();
    std::unique_ptr<CURL, EasyCleanup> easy(curl_easy_init());
    if (!easy)
        throw ToolError(QStringLiteral("无法创建 HTTP 请求：%1").arg(echoed(url)));
    return easy;
}

} // namespace

HttpResponse CurlFetcher::getWithin(const QString& url, std::chrono::milliseconds timeout) {
    FetchLimits limits = limits_;
    limits.connectTimeout = std::min(limits.connectTimeout, timeout);
    limits.totalTimeout = std::min(limits.totalTimeout, timeout);
    const auto easy = startRequest(url);
    CURL* c = easy.get();
    Transfer t;
    t.cap = limits.maxBodyBytes;
    char detail[CURL_ERROR_SIZE] = {};
    configure(c, url, limits, t, detail, {});
#define TESSIVO_SET(option, value) setOption(c, option, #option, value, url)
    TESSIVO_SET(CURLOPT_HTTPGET, 1L);
    TESSIVO_SET(CURLOPT_FOLLOWLOCATION, 1L);
    TESSIVO_SET(CURLOPT_MAXREDIRS, limits.maxRedirects);
    TESSIVO_SET(CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits.maxBodyBytes));
#undef TESSIVO_SET

    const CURLcode rc = perform(c, url);
    if (rc != CURLE_OK)
        raiseFailure(c, rc, t, limits, detail, url);

    return answerOf(c, t);
}

HopResponse CurlFetcher::hop(const HopRequest& request) {
    const QString& url = request.url;
    const auto easy = startRequest(url);
    CURL* c = easy.get();
    Transfer t;
    t.cap = limits_.maxBodyBytes;
    t.keepHead = true;
    Headers headers;
    char detail[CURL_ERROR_SIZE] = {};
    configure(c, url, limits_, t, detail, request.userAgent);
#define TESSIVO_SET(option, value) setOption(c, option, #option, value, url)
    if (request.head)
        TESSIVO_SET(CURLOPT_NOBODY, 1L);
    else
        TESSIVO_SET(CURLOPT_HTTPGET, 1L);
    TESSIVO_SET(CURLOPT_FOLLOWLOCATION, 0L);
    TESSIVO_SET(CURLOPT_HEADERFUNCTION, onHeader);
    TESSIVO_SET(CURLOPT_HEADERDATA, &headers);
#undef TESSIVO_SET

    const CURLcode rc = perform(c, url);
    HopResponse r;
    r.truncated = rc == CURLE_WRITE_ERROR && t.tooLarge;
    if (rc != CURLE_OK && !r.truncated)
        raiseFailure(c, rc, t, limits_, detail, url);
    r.response = answerOf(c, t);
    r.location = headers.location;
    r.retryAfter = headers.retryAfter;
    r.robotsTag = headers.robotsTag;
    return r;
}

HttpResponse CurlFetcher::post(const QString& url, const QByteArray& contentType,
                               const QByteArray& body) {
    const auto easy = startRequest(url);
    CURL* c = easy.get();
    Transfer t;
    t.cap = limits_.maxBodyBytes;
    char detail[CURL_ERROR_SIZE] = {};
    configure(c, url, limits_, t, detail, {});
    const QByteArray typeHeader = "Content-Type: " + contentType;
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(
        curl_slist_append(nullptr, typeHeader.constData()), &curl_slist_free_all);
    if (!headers)
        throw ToolError(QStringLiteral("无法创建 HTTP 请求：%1").arg(echoed(url)));
#define TESSIVO_SET(option, value) setOption(c, option, #option, value, url)
    TESSIVO_SET(CURLOPT_POST, 1L);
    TESSIVO_SET(CURLOPT_POSTFIELDS, body.constData());
    TESSIVO_SET(CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    TESSIVO_SET(CURLOPT_HTTPHEADER, headers.get());
    TESSIVO_SET(CURLOPT_FOLLOWLOCATION, 0L);
#undef TESSIVO_SET

    const CURLcode rc = perform(c, url);
    if (rc != CURLE_OK)
        raiseFailure(c, rc, t, limits_, detail, url);
    return answerOf(c, t);
}

PageResponse CurlFetcher::request(const PageRequest& request) {
    const QString& url = request.url;
    const auto easy = startRequest(url);
    CURL* c = easy.get();
    Transfer t;
    t.cap = limits_.maxBodyBytes;
    Headers headers;
    char detail[CURL_ERROR_SIZE] = {};
    QByteArray userAgent;
    curl_slist* list = nullptr;
    for (const auto& [name, value] : request.headers) {
        if (name.compare("User-Agent", Qt::CaseInsensitive) == 0) {
            userAgent = value;
            continue;
        }
        curl_slist* longer = curl_slist_append(list, (name + ": " + value).constData());
        if (!longer) {
            curl_slist_free_all(list);
            throw ToolError(QStringLiteral("无法创建 HTTP 请求：%1").arg(echoed(url)));
        }
        list = longer;
    }
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> sent(list,
                                                                           &curl_slist_free_all);
    configure(c, url, limits_, t, detail, userAgent);
#define TESSIVO_SET(option, value) setOption(c, option, #option, value, url)
    if (request.form.isEmpty()) {
        TESSIVO_SET(CURLOPT_HTTPGET, 1L);
    } else {
        TESSIVO_SET(CURLOPT_POST, 1L);
        TESSIVO_SET(CURLOPT_POSTFIELDS, request.form.constData());
        TESSIVO_SET(CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.form.size()));
    }
    if (sent)
        TESSIVO_SET(CURLOPT_HTTPHEADER, sent.get());
    TESSIVO_SET(CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    TESSIVO_SET(CURLOPT_MAXREDIRS, limits_.maxRedirects);
    TESSIVO_SET(CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits_.maxBodyBytes));
    // The handle's own cookie store: what one answer of a redirect sets, the next request sends.
    TESSIVO_SET(CURLOPT_COOKIEFILE, "");
    TESSIVO_SET(CURLOPT_HEADERFUNCTION, onHeader);
    TESSIVO_SET(CURLOPT_HEADERDATA, &headers);
#undef TESSIVO_SET

    const CURLcode rc = perform(c, url);
    if (rc != CURLE_OK)
        raiseFailure(c, rc, t, limits_, detail, url);
    PageResponse r;
    r.response = answerOf(c, t);
    r.location = headers.location;
    r.cookies = headers.cookies;
    char* effective = nullptr;
    r.finalUrl = curl_easy_getinfo(c, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective
                     ? QString::fromUtf8(effective)
                     : url;
    return r;
}

QString decodeResponse(const HttpResponse& response, Decode mode) {
    return charset::decodePage(response.body, response.contentType, mode);
}

QString HttpFetch(Fetcher& fetcher, const QString& url, Decode mode) {
    return decodeResponse(fetcher.get(url), mode);
}

QByteArray wireUrl(const QString& url) {
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(url.size() + 16);
    auto escapeByte = [&](unsigned char b) {
        out.append('%');
        out.append(hex[b >> 4]);
        out.append(hex[b & 15]);
    };
    for (qsizetype i = 0; i < url.size(); ++i) {
        const char16_t u = url[i].unicode();
        if (u > 0x20 && u < 0x7F) {
            out.append(char(u));
        } else if (u <= 0x20 || u == 0x7F || (u >= 0x80 && u <= 0x9F)) {
            escapeByte(static_cast<unsigned char>(u));
        } else {
            qsizetype len = 1;
            if (QChar::isHighSurrogate(u) && i + 1 < url.size() && url[i + 1].isLowSurrogate())
                len = 2;
            for (const char b : QStringView(url).mid(i, len).toUtf8())
                escapeByte(static_cast<unsigned char>(b));
            i += len - 1;
        }
    }
    return out;
}
