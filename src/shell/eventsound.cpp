// Event sounds through libcanberra, from the program's own WAVE files.
#include "shell/eventsound.h"

#include <QFile>
#include <QTemporaryDir>

#include <canberra.h>

#include <memory>

#include "formats/userprefs.h"

namespace {

TSEventSoundPlayer& TheEventSoundPlayer() {
  static TSEventSoundPlayer player;
  return player;
}

// The sound service's context and the sounds written out for it: the service plays
// files, and ours are compiled into the program.
class TSCanberraSounds {
 public:
  TSCanberraSounds() {
    if (ca_context_create(&FContext) != CA_SUCCESS) FContext = nullptr;
    if (FContext) ca_context_change_props(FContext, CA_PROP_APPLICATION_NAME, "Ulmaro", nullptr);
  }
  ~TSCanberraSounds() {
    if (FContext) ca_context_destroy(FContext);
  }
  TSCanberraSounds(const TSCanberraSounds&) = delete;
  TSCanberraSounds& operator=(const TSCanberraSounds&) = delete;

  void Play(const QString& AName) {
    if (!FContext || !FFolder.isValid()) return;
    const QString path = SoundFile(AName.toLower());
    if (path.isEmpty()) return;
    // Asynchronous; an error (no device, no service) leaves silence.
    ca_context_play(FContext, 0, CA_PROP_MEDIA_FILENAME, QFile::encodeName(path).constData(), nullptr);
  }

 private:
  QString SoundFile(const QString& AName) {
    const QString resource = QStringLiteral(":/sounds/") + AName + QStringLiteral(".wav");
    if (!QFile::exists(resource)) return {};
    const QString path = FFolder.filePath(AName + QStringLiteral(".wav"));
    if (!QFile::exists(path) && !QFile::copy(resource, path)) return {};
    return path;
  }

  ca_context* FContext = nullptr;
  QTemporaryDir FFolder;
};

void PlayCanberraSound(const QString& AName) {
  static TSCanberraSounds sounds;
  sounds.Play(AName);
}

}  // namespace

void PlayEventSound(const QString& ASoundName) {
  const TSUserPrefs* prefs = UserPrefs();
  if (!prefs || !prefs->GUIPrefs.Options.Contains(TSGUIPrefsOption::gpoPlaySounds)) return;
  if (TheEventSoundPlayer())
    TheEventSoundPlayer()(ASoundName);
  else
    PlayCanberraSound(ASoundName);
}

void SetEventSoundPlayer(TSEventSoundPlayer APlayer) { TheEventSoundPlayer() = std::move(APlayer); }
