/*
 * Keeps two pairs of switches equal, one switch of each pair on the disc side and one on the
 * karaoke side. Each click handler reads its own switch and passes the value on with its side; the
 * shared routine then sets the opposite switch. Both pairs use the one switchUpdate flag, which
 * stops the Click raised by that setting from starting another round.
 */
#include "player/sources/play_switches.h"

#include "player/window/settings_panel.h"
#include "player/window/shared_state.h"
#include "player/window/slot_guard.h"

namespace melodrix::sources {

PlaySwitches::PlaySwitches(window::SettingsPanel& panel, window::SharedState& state,
                           QObject* parent)
    : QObject(parent), m_panel(panel), m_state(state) {
    window::SettingsPanel& p = m_panel;
    p.chAutoPlay.onClick(window::guarded([this] { chAutoPlay_Click(); }));
    p.chCiklPlay.onClick(window::guarded([this] { chCiklPlay_Click(); }));
    p.chAutoPlayKar.widget()->setToolTip(QStringLiteral("Автовоспроизведение"));
    p.chAutoPlayKar.onClick(window::guarded([this] { chAutoPlayKar_Click(); }));
    p.chCiklPlayKar.widget()->setToolTip(QStringLiteral("Воспроизведение по циклу"));
    p.chCiklPlayKar.onClick(window::guarded([this] { chCiklPlayKar_Click(); }));
    // No click has come yet, so the opening state is set here, for both sides from the disc's auto
    // play.
    p.chCiklPlay.setEnabled(p.chAutoPlay.value());
    p.chCiklPlayKar.setEnabled(p.chAutoPlay.value());
}

void PlaySwitches::chAutoPlay_Click() { autoPlayChanged(m_panel.chAutoPlay.value(), false); }

void PlaySwitches::chCiklPlay_Click() { endlessPlayChanged(m_panel.chCiklPlay.value(), false); }

void PlaySwitches::lbChAutoPlay_Click() {
    // The label flips the switch itself and then runs the switch's handler, so the twin and the
    // endless switches follow. Running that handler again with the same value changes nothing.
    m_panel.chAutoPlay.setValue(!m_panel.chAutoPlay.value());
    chAutoPlay_Click();
}

void PlaySwitches::chAutoPlayKar_Click() { autoPlayChanged(m_panel.chAutoPlayKar.value(), true); }

void PlaySwitches::chCiklPlayKar_Click() {
    endlessPlayChanged(m_panel.chCiklPlayKar.value(), true);
}

void PlaySwitches::lbChAutoPlayKar_Click() {
    m_panel.chAutoPlayKar.setValue(!m_panel.chAutoPlayKar.value());
    chAutoPlayKar_Click();
}

void PlaySwitches::autoPlayChanged(bool autoPlay, bool karaokeSide) {
    // The twin's own Click comes back here while the flag is up and is ignored.
    if (m_state.switchUpdate != 0) return;
    // Must be lowered again on every path: an early return before the reset would leave both pairs
    // ignoring clicks.
    m_state.switchUpdate = 1;
    // Only the enabled state follows auto play; the endless values are not touched here.
    m_panel.chCiklPlay.setEnabled(autoPlay);
    m_panel.chCiklPlayKar.setEnabled(autoPlay);
    (karaokeSide ? m_panel.chAutoPlay : m_panel.chAutoPlayKar).setValue(autoPlay);
    m_state.switchUpdate = 0;
}

void PlaySwitches::endlessPlayChanged(bool endless, bool karaokeSide) {
    if (m_state.switchUpdate != 0) return;
    m_state.switchUpdate = 1;
    (karaokeSide ? m_panel.chCiklPlay : m_panel.chCiklPlayKar).setValue(endless);
    m_state.switchUpdate = 0;
}

}  // namespace melodrix::sources
