#include "platform/KeychainStore.h"

#include <QObject>
#include <QString>
#include <memory>
#include <qt6keychain/keychain.h>
#include <string.h>
#include <utility>

namespace kelda {

namespace {

// A job outlives the store when the store goes first: QtKeychain's own
// callbacks may still come to a job under way, so it is never deleted in
// the middle; it only no longer answers.
using Alive = std::weak_ptr<bool>;

SecretAnswer AnswerOf(const QKeychain::Job& job) {
  SecretAnswer answer;
  switch (job.error()) {
    case QKeychain::NoError: answer.outcome = SecretAnswer::Outcome::Done; break;
    case QKeychain::EntryNotFound: answer.outcome = SecretAnswer::Outcome::Missing; break;
    default:
      answer.outcome = SecretAnswer::Outcome::NoAnswer;
      answer.why = job.errorString().toStdString();
      if (answer.why.empty()) answer.why = "the keyring refused without saying why";
      break;
  }
  return answer;
}

// What a read found, as the program's text, with the copies made on the way
// overwritten.
SecretText TextOf(const QKeychain::ReadPasswordJob& job) {
  QByteArray bytes = job.textData().toUtf8();
  SecretText secret(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  ::explicit_bzero(bytes.data(), static_cast<std::size_t>(bytes.size()));
  return secret;
}

// Starts the job; `answered` hears from it once, from the event loop, while
// the store lives.
void Run(QKeychain::Job* job, const std::shared_ptr<bool>& alive, const std::string& key,
         SecretStore::Answered answered) {
  job->setAutoDelete(true);
  job->setInsecureFallback(false);
  job->setKey(QString::fromStdString(key));
  Alive whileAlive = alive;
  QObject::connect(
      job, &QKeychain::Job::finished, job,
      [whileAlive, answered = std::move(answered)](QKeychain::Job* finished) {
        if (whileAlive.expired()) return;
        SecretAnswer answer = AnswerOf(*finished);
        if (answer.Done()) {
          if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(finished)) answer.secret = TextOf(*read);
        }
        answered(std::move(answer));
      },
      Qt::QueuedConnection);
  job->start();
}

}  // namespace

KeychainStore::KeychainStore(std::string service) : service_(std::move(service)), alive_(std::make_shared<bool>(true)) {}

KeychainStore::~KeychainStore() = default;

void KeychainStore::Read(const std::string& key, Answered answered) {
  Run(new QKeychain::ReadPasswordJob(QString::fromStdString(service_)), alive_, key, std::move(answered));
}

void KeychainStore::Write(const std::string& key, const SecretText& secret, Answered answered) {
  auto* job = new QKeychain::WritePasswordJob(QString::fromStdString(service_));
  job->setTextData(QString::fromUtf8(secret.Text().data(), static_cast<qsizetype>(secret.Text().size())));
  Run(job, alive_, key, std::move(answered));
}

void KeychainStore::Remove(const std::string& key, Answered answered) {
  Run(new QKeychain::DeletePasswordJob(QString::fromStdString(service_)), alive_, key, std::move(answered));
}

}  // namespace kelda
