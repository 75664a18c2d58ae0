/*
 * Fetches the exit list and the rules text, stores them and starts the picture downloads they
 * name. callForLinks reads the stored flags to decide what to request; each answer is checked,
 * parsed and stored before its pictures are started. The downloader's reports then set or clear
 * the completion flags, which decide what the next callForLinks requests. The requests are
 * independent of each other, so nothing here may rely on which answer comes first.
 */
#include "bridge/Promotion.h"

#include <optional>
#include <utility>

#include "base/StoredSettings.h"
#include "bridge/ExitList.h"
#include "bridge/PromotionRules.h"
#include "bridge/PromotionServer.h"
#include "gv/base/WeakRef.h"
#include "gv/network/AddressPolicy.h"
#include "gv/network/Downloader.h"
#include "gv/network/HttpClient.h"
#include "gv/service/FileUtils.h"
#include "gv/service/KeyValueStore.h"
#include "gv/service/Log.h"
#include "gv/stage/Stage.h"
#include "gv/texture/PictureCheck.h"

namespace {

constexpr const char* kLogTag = "Promotion";

gv::KeyValueStore& store() { return gv::Stage::get().store(); }
std::string writable(const char* file) { return gv::Stage::get().files().getWritablePath() + file; }

// Why an answer is no answer, for the log; empty when it is a 200 answer.
std::string whyNoAnswer(const gv::HttpResponse* response) {
  if (response == nullptr) return "no response";
  if (response->getResponseCode() == 200) return "";
  if (response->getResponseCode() == 0) return response->getErrorBuffer();
  return "status " + std::to_string(response->getResponseCode());
}

}  // namespace

std::shared_ptr<Promotion> Promotion::s_instance;

Promotion* Promotion::instance() {
  // The constructor is private, so make_shared cannot reach it. A shared pointer is still needed,
  // since send() ties its callbacks to it weakly.
  if (!s_instance) s_instance.reset(new Promotion());
  return s_instance.get();
}

void Promotion::destroyInstance() { s_instance.reset(); }

Promotion::Promotion() : downloader(std::make_shared<gv::Downloader>()) {
  // Set before a request or download can start, because mayDownload puts each picture's address to
  // this policy.
  gv::AddressPolicy::setCleartextAllowed(PromotionServer::cleartextAllowed());
  downloader->setConnectionTimeout(kConnectTimeoutSeconds);
  // The dialog and the overlay give these files to sprites, which have no failure path.
  downloader->setExpectedContent(gv::DownloadContent::Picture);
  // The downloader dies with the feed and drops its reports, so `this` outlives them.
  downloader->onFileTaskSuccess = [this](const std::string& url, const std::string& path,
                                         const std::string& id) { successCallback(url, path, id); };
  downloader->onTaskError = [this](const gv::DownloadError& error) { errorCallback(error); };
  downloader->onTaskProgress = [this](int64_t done, int64_t expected, const std::string& url,
                                      const std::string& id) {
    progressCallback(done, expected, url, id);
  };
}

Promotion::~Promotion() = default;

void Promotion::send(const std::string& url,
                     void (Promotion::*completion)(gv::HttpClient*, gv::HttpResponse*)) {
  // The weak callback does not keep the feed alive, so an answer in flight does not hold up
  // destroyInstance. The exit list is fetched under the rules' size limit, which equals its own 64
  // kB.
  PromotionServer::get(url, PromotionRules::kMaxBytes, gv::weakCallback(s_instance, completion));
}

bool Promotion::isPictureReady(const stored::BoolSetting& done, const stored::TextSetting& path,
                               const char* logTag) {
  // The stored settings are asked first, so the file is examined only when a finished download is
  // on record. A file that fails the check leaves the flag set; the caller just gets false.
  if (!store().getBool(done.key, false)) return false;
  const std::string file = store().getString(path.key, "NULL");
  if (file == "NULL") return false;
  const std::string problem = gv::PictureCheck::problemWith(file);
  if (problem.empty()) return true;
  gv::log(logTag, "the picture %s cannot be shown (%s); taken as not downloaded", file.c_str(),
          problem.c_str());
  return false;
}

void Promotion::callForLinks() {
  // The flags alone: the downloader set them only for pictures a texture takes.
  if (!store().getBool(stored::downloadExitImageComplete.key)) {
    send(PromotionServer::exitListUrl(), &Promotion::onHttpRequestCompleted);
  }
  // The rules are skipped only when both flags are true. With the promotion picture complete but
  // laodingImages false, as a failed answer leaves it, they are requested again.
  if (!(store().getBool(stored::downloadAdImageComplete.key) &&
        store().getBool(stored::laodingImages.key))) {
    send(PromotionServer::rulesUrl(), &Promotion::onHttpRequestCompleted2);
  }
}

void Promotion::onHttpRequestCompleted(gv::HttpClient*, gv::HttpResponse* response) {
  const std::string noAnswer = whyNoAnswer(response);
  if (!noAnswer.empty()) {
    gv::log(kLogTag, "no exit list: %s", noAnswer.c_str());
    store().setBool(stored::laodingImages.key, false);
    return;
  }
  std::string problem;
  const std::optional<ExitList> list = ExitList::parse(response->getResponseData(), &problem);
  if (!list) {
    gv::log(kLogTag, "not an exit list, not stored: %s", problem.c_str());
    store().setBool(stored::laodingImages.key, false);
    return;
  }
  // Stored only after parse accepted it, so a failed request or a wrong page leaves the earlier
  // stored list in place.
  store().setString(stored::rulesExitMetaResponce.key, response->getResponseData());
  exitFields = {};
  for (size_t i = 0; i < list->fields.size() && i < exitFields.size(); ++i)
    exitFields[i] = list->fields[i];
  exitIds = list->packageNames;
  // Must be set before downLoadImageExit below, which takes the address from this member and not
  // as an argument.
  exitImageAddress = list->imageAddress;
  exitListParsed = true;
  downLoadImageExit();
}

void Promotion::onHttpRequestCompleted2(gv::HttpClient*, gv::HttpResponse* response) {
  const std::string noAnswer = whyNoAnswer(response);
  if (!noAnswer.empty()) {
    gv::log(kLogTag, "no rules text: %s", noAnswer.c_str());
    store().setBool(stored::laodingImages.key, false);
    return;
  }
  std::string problem;
  const std::optional<PromotionRules> rules =
      PromotionRules::parse(response->getResponseData(), &problem);
  if (!rules) {
    gv::log(kLogTag, "not a rules text, not stored: %s", problem.c_str());
    store().setBool(stored::laodingImages.key, false);
    return;
  }
  // As with the exit list, the raw text is stored only once it has parsed, so a refused answer
  // does not replace an earlier one.
  store().setString(stored::rulesMetaResponce.key, response->getResponseData());
  rulesFields = rules->fields;
  firstSwitch = rules->firstSwitch;
  secondSwitch = rules->secondSwitch;
  storePacing(*rules, kLogTag);
  // A field without a number keeps the member's present value, just as storePacing leaves the
  // stored setting alone.
  useCase = rules->useCase.value_or(useCase);
  load = rules->load.value_or(load);
  show = rules->show.value_or(show);
  thumbnailAddress = rules->thumbnailAddress;
  // An empty address means no such picture, so it is passed over here and mayDownload has nothing
  // to log.
  if (!thumbnailAddress.empty()) downLoadImageThumb();
  promotedList = rules->promoted;
  field7Value = rules->promotedPackage;
  rulesParsed = true;
  promotionImageAddress = rules->promotionImageAddress;
  if (!promotionImageAddress.empty()) downLoadImagePro();
}

void Promotion::storePacing(const PromotionRules& rules, const char* logTag) {
  // The pairs refer to the optionals inside `rules` and do not copy them, so the table must not
  // outlive this call.
  const std::pair<const char*, const std::optional<int>&> numbers[] = {
      {stored::useCase.key, rules.useCase},
      {stored::load.key, rules.load},
      {stored::show.key, rules.show},
  };
  for (const auto& [key, number] : numbers) {
    if (number) {
      store().setInt(key, *number);
    } else {
      gv::log(logTag, "the rules' %s holds no number; it stays as it was", key);
    }
  }
}

bool Promotion::mayDownload(const char* what, const std::string& url) {
  std::string why;
  if (gv::AddressPolicy::permits(url, &why)) return true;
  gv::log(kLogTag, "skipping the %s picture \"%s\": %s", what, url.c_str(), why.c_str());
  return false;
}

void Promotion::downLoadImageExit() {
  // The started flag is tested first, so a repeated call neither checks nor logs the address
  // again. A refused address returns before the flag is set, so a later list with another address
  // can still start the download. Once set, the flag is not cleared, even when the download fails.
  if (exitStarted || !mayDownload("exit", exitImageAddress)) return;
  exitStarted = true;
  // Cleared before the download begins, so that a completion recorded in an earlier run does not
  // vouch for the file now being fetched. successCallback sets it again.
  store().setBool(stored::downloadExitImageComplete.key, false);
  store().setString(stored::exitImagePath.key, writable(kExitFile));
  downloadImageFromUrl({exitImageAddress}, {kExitFile}, kExitBatch);
}

void Promotion::downLoadImagePro() {
  if (promotionStarted || !mayDownload("promotion", promotionImageAddress)) return;
  // The same steps as for the exit picture, with a guard, flag and path of its own, so one
  // picture's state does not hold back another.
  promotionStarted = true;
  store().setBool(stored::downloadAdImageComplete.key, false);
  store().setString(stored::adImagePath.key, writable(kPromotionFile));
  downloadImageFromUrl({promotionImageAddress}, {kPromotionFile}, kPromotionBatch);
}

void Promotion::downLoadImageThumb() {
  if (thumbStarted || !mayDownload("thumbnail", thumbnailAddress)) return;
  // The thumbnail too is marked as started before its task is created, so a second rules answer
  // does not fetch it twice.
  thumbStarted = true;
  store().setBool(stored::downloadThumbImageComplete.key, false);
  store().setString(stored::newImagePath.key, writable(kThumbFile));
  downloadImageFromUrl({thumbnailAddress}, {kThumbFile}, kThumbBatch);
}

void Promotion::downloadImageFromUrl(const std::vector<std::string>& urls,
                                     const std::vector<std::string>& files,
                                     const std::string& batchId) {
  if (!downloader) return;
  // Together with the promotion picture's completion flag, this lets callForLinks skip the rules
  // request.
  store().setBool(stored::laodingImages.key, true);
  gv::DownloadUnits units;
  // URLs and file names pair up by position, and entries beyond the shorter list are ignored.
  // Units are keyed by URL, so a URL given twice keeps only its last file name.
  for (size_t i = 0; i < urls.size() && i < files.size(); ++i) {
    units[urls[i]] = gv::DownloadUnit{urls[i], writable(files[i].c_str()), urls[i]};
  }
  downloader->setConnectionTimeout(kConnectTimeoutSeconds);
  downloader->setTotalTimeout(PromotionServer::totalTimeoutSeconds());
  downloader->createDownloadFileTasks(units, batchId);
  downloader->setConnectionTimeout(kConnectTimeoutSeconds);
}

void Promotion::successCallback(const std::string& /*srcUrl*/, const std::string& /*storagePath*/,
                                const std::string& identifier) {
  ++reportCount;
  // The identifier is matched against the batch names passed to downloadImageFromUrl. One that
  // matches none of them raises the count and sets no flag.
  if (identifier == kExitBatch) store().setBool(stored::downloadExitImageComplete.key, true);
  if (identifier == kPromotionBatch) store().setBool(stored::downloadAdImageComplete.key, true);
  if (identifier == kThumbBatch) store().setBool(stored::downloadThumbImageComplete.key, true);
}

void Promotion::errorCallback(const gv::DownloadError& error) {
  // successCallback raises the same counter. If one picture succeeds and the next fails, that
  // failure is report 2 and resets the rules text and the promotion flag. An error that comes as
  // report 3 or later is logged and changes no setting.
  ++reportCount;
  gv::log(kLogTag, "the %s download of %s failed: %s", error.batchId.c_str(),
          error.unit.srcUrl.c_str(), error.message.c_str());
  // By the order of the reports, not by which download failed: the first error clears the
  // exit list, the second the rules text.
  if (reportCount == 1) {
    store().setString(stored::rulesExitMetaResponce.key, "NULL");
    store().setBool(stored::downloadExitImageComplete.key, false);
  } else if (reportCount == 2) {
    store().setString(stored::rulesMetaResponce.key, "NULL");
    store().setBool(stored::downloadAdImageComplete.key, false);
  }
}

// Progress changes no state; reportCount moves on a success or an error alone.
void Promotion::progressCallback(int64_t, int64_t, const std::string&, const std::string&) {}
