// The cross-promotion feed: fetches the rules text and the exit list from the promotion
// server, keeps their text in the stored settings, applies the ad pacing numbers and
// downloads up to three pictures into the writable folder, recording where each lies and
// whether it is whole. The splash screen and every exit dialog start it; the dialog and
// the main-menu overlay read only the stored settings it writes.
//
// A process-wide singleton, not an engine object, created on first use. Each picture
// downloads at most once per process.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/StoredSettings.h"

namespace gv {
class Downloader;
class HttpClient;
class HttpResponse;
struct DownloadError;
}  // namespace gv
struct PromotionRules;

class Promotion {
 public:
  static constexpr int kConnectTimeoutSeconds = 4;
  static constexpr const char* kTag = "Get Response";
  static constexpr const char* kExitBatch = "exitLoader";
  static constexpr const char* kPromotionBatch = "promotionLoader";
  static constexpr const char* kThumbBatch = "thumbLoader";
  static constexpr const char* kExitFile = "exitImage.png";
  static constexpr const char* kPromotionFile = "adImage.png";
  static constexpr const char* kThumbFile = "newImage.png";

  static Promotion* instance();
  // Ends the feed with its downloads and answers in flight; the next instance() starts a
  // fresh one, as a new process would. For tests and the end of a run.
  static void destroyInstance();

  // Stores "useCase", "load" and "show" from `rules`; a field without a number leaves its
  // setting as it was, with a log line under `logTag`. The feed and the main-menu overlay
  // both store them.
  static void storePacing(const PromotionRules& rules, const char* logTag);

  // Whether a downloaded picture may be shown: its completion flag is set and the file at
  // its stored path is a picture the texture loader takes. The flag alone says nothing of
  // a file that is damaged or was replaced since; such a file is said once per reader.
  static bool isPictureReady(const stored::BoolSetting& done, const stored::TextSetting& path,
                             const char* logTag);

  void callForLinks();
  void onHttpRequestCompleted(gv::HttpClient* client, gv::HttpResponse* response);   // exit list
  void onHttpRequestCompleted2(gv::HttpClient* client, gv::HttpResponse* response);  // rules

  void downloadImageFromUrl(const std::vector<std::string>& urls,
                            const std::vector<std::string>& files, const std::string& batchId);
  void downLoadImageExit();
  void downLoadImagePro();
  void downLoadImageThumb();

  void successCallback(const std::string& srcUrl, const std::string& storagePath,
                       const std::string& identifier);
  void errorCallback(const gv::DownloadError& error);
  void progressCallback(int64_t bytesReceived, int64_t totalBytesExpected,
                        const std::string& srcUrl, const std::string& identifier);

  int getReportCount() const { return reportCount; }
  bool isFirstSwitchOn() const { return firstSwitch; }
  bool isSecondSwitchOn() const { return secondSwitch; }
  bool isExitListParsed() const { return exitListParsed; }
  bool isRulesParsed() const { return rulesParsed; }
  const std::array<std::string, 4>& getExitIds() const { return exitIds; }
  const std::array<std::string, 4>& getPromotedList() const { return promotedList; }
  const std::string& getField7Value() const { return field7Value; }

  ~Promotion();
  Promotion(const Promotion&) = delete;
  Promotion& operator=(const Promotion&) = delete;

 private:
  Promotion();
  void send(const std::string& url,
            void (Promotion::*completion)(gv::HttpClient*, gv::HttpResponse*));
  // Plain http off loopback and other schemes are skipped with a log line.
  static bool mayDownload(const char* what, const std::string& url);

  static std::shared_ptr<Promotion> s_instance;

  std::shared_ptr<gv::Downloader> downloader;
  int reportCount = 0;
  bool promotionStarted = false;
  bool thumbStarted = false;
  bool exitStarted = false;
  bool firstSwitch = false;
  bool secondSwitch = false;
  bool exitListParsed = false;
  bool rulesParsed = false;
  std::array<std::string, 9> exitFields;
  std::array<std::string, 4> exitIds;
  std::string exitImageAddress;
  int useCase = 0;
  int load = 0;
  int show = 0;
  std::array<std::string, 9> rulesFields;
  std::string thumbnailAddress;
  std::array<std::string, 4> promotedList;
  std::string promotionImageAddress;
  std::string field7Value;
};
