/*
 * Two checks on the bridge between the shell and the platform layer: the shell's action table is
 * copied into an input map, and its numbered sound players are carried to the audio channels.
 * Neither needs a window or a sound device: input events are fed by hand, and a null backend
 * stands in for audio, knowing just the files added to it.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>

#include "game/shell/client/platform_bridge.h"
#include "game/shell/shell_input.h"

using namespace vo;
using namespace vo::shell;

TEST(PlatformBridge, ActionsReachThePlatformMap) {
  input::Input in;
  in.map.add_action("attack");
  register_actions(in.map);
  for (const ActionKeys& a : action_table()) EXPECT_TRUE(in.map.has_action(a.action)) << a.action;
  const auto& names = in.map.actions();
  EXPECT_EQ(std::count(names.begin(), names.end(), "attack"), 1);  // an existing action is kept
  in.begin_frame();
  input::InputEvent j;
  j.type = input::InputEvent::KeyDown;
  j.scancode = SDL_SCANCODE_J;
  in.feed(j);
  EXPECT_TRUE(in.is_pressed("attack"));
  // J is bound to two actions, so one key press holds both.
  EXPECT_TRUE(in.is_pressed("quests"));
  input::InputEvent click;
  click.type = input::InputEvent::MouseDown;
  click.button = SDL_BUTTON_LEFT;
  in.feed(click);
  input::InputEvent kp;
  kp.type = input::InputEvent::KeyDown;
  kp.scancode = SDL_SCANCODE_KP_ENTER;
  in.feed(kp);
  EXPECT_TRUE(in.is_pressed("chat"));
  EXPECT_EQ(in.map.bindings("attack")->size(), 2u);
  EXPECT_EQ(in.map.bindings("up")->size(), 2u);
}

TEST(PlatformBridge, SoundPlayersMapToChannelsAndStreams) {
  auto nb = std::make_unique<audio::NullBackend>();
  // Borrowed: `a` takes the backend over below, so `rec` must not be used after `a` is gone.
  audio::NullBackend* rec = nb.get();
  rec->add_fake("snd/sfx/hit.mp3");
  rec->add_fake("snd/music/menu.mp3", 30.0);
  rec->add_fake("snd/voice/narr_boss.mp3");
  audio::Audio a(std::move(nb), Sfx::kPool);
  AudioSoundBackend be(a);
  int hit = be.load("snd/sfx/hit.mp3");
  EXPECT_EQ(be.load("snd/sfx/hit.mp3"), hit);  // one handle per file
  // 0 means no sound: this path was never added to the backend.
  EXPECT_EQ(be.load("snd/sfx/none.mp3"), 0);
  be.play(13, hit, -6.0, 1.05, false);
  EXPECT_TRUE(a.effect_playing(13));
  be.play(Sfx::kVoicePlayer, be.load("snd/voice/narr_boss.mp3"), 2.0, 1.0, false);
  EXPECT_TRUE(a.voice_playing());
  int menu = be.load("snd/music/menu.mp3");
  be.play(Sfx::kMusicB, menu, -60.0, 1.0, true);
  // Each music player has its own stream: kMusicA is 0, kMusicB is 1.
  EXPECT_TRUE(a.music_playing(1));
  EXPECT_FALSE(a.music_playing(0));
  be.set_volume(Sfx::kMusicB, -3.0);
  EXPECT_FLOAT_EQ(a.music_volume(1), -3.0f);
  be.stop(Sfx::kMusicB);
  EXPECT_FALSE(be.playing(Sfx::kMusicB));
  be.play(Sfx::kMusicA, 999, 0.0, 1.0, true);  // an unknown handle is silence
  EXPECT_FALSE(a.music_playing(0));
}
