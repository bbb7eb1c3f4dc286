// Leaving a drive, a race or the garage may show an interstitial advert, but at most once in
// Config::InterstitialMinutes of real play, so a player who goes back and forth (Escape, Menu,
// Restart) is not shown one every time.
#pragma once

namespace interstitial {

// Shows the ready interstitial if the last one was long enough ago; true if it was shown.
bool ShowWhenDue();
// Forgets the last showing (a new process has shown none).
void Forget();

}  // namespace interstitial
