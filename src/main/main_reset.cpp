// Two sheets of the run flow: the confirmation that resets all progress, with
// its rollback when the new state cannot be saved, and the rules sheet shown
// before the first battle.

#include <algorithm>

#include "main/main.hpp"
#include "view/screens/hangar.hpp"

namespace zivolo {

namespace {

constexpr uint32_t RESET_ALL_TINT = 0xef8f96;
constexpr double RESET_NOTICE_SECONDS = 5.0;
constexpr double ONBOARDING_NOTICE_SECONDS = 3.0;

constexpr std::string_view RESET_SUBTITLE =
    "Тестовая функция удалит текущий забег, все ресурсы, результаты и постоянные "
    "улучшения.\n\nИгра начнётся с нуля. Отменить сброс нельзя.";
constexpr std::string_view RESET_ROLLED_BACK = "Сброс не сохранён. Прежний прогресс восстановлен.";
constexpr std::string_view RESET_ROLLBACK_PENDING =
    "Сброс не сохранён. Прежний прогресс ещё не записан, повторим автоматически.";
constexpr std::string_view RESET_ROLLBACK_DONE = "Прежний прогресс восстановлен.";

constexpr std::string_view RULES_TEXT =
    "КОПИ ЭНЕРГИЮ\n"
    "Касайся в такт музыке. Точные касания подряд дают бонус серии, промах её сбрасывает. "
    "Заряд остаётся, а круглая кнопка выпускает его весь.\n\n"
    "СОБИРАЙ ОРУЖИЕ\n"
    "Карточки усиливают сборку. Нажми на слот, чтобы заменить оружие или включить комбо, "
    "удерживай, чтобы переставить его. Круговой жест поворачивает башню.\n\n"
    "МАСТЕРСКАЯ И ФОН\n"
    "Враги дают искры, волны детали, боссы ядра: трать их на исследования. Фоновый бой идёт, "
    "только когда начат бесконечный режим, кампания ждёт тебя.";

}  // namespace

// ---- Reset ------------------------------------------------------------------------------

void Main::_show_reset_confirmation() {
    if (draft_confirming) return;
    _cancel_reward_presentation();
    if (_hangar_layer) _hangar_layer->hide();
    _begin_utility("reset", "СБРОС ПРОГРЕССА", RESET_SUBTITLE);
    _sheet_button("ОСТАВИТЬ ПРОГРЕСС", [this] { _cancel_reset(); });
    _sheet_button(
        "СБРОСИТЬ ВСЁ", [this] { _reset_all_progress(); }, Color::from_hex(RESET_ALL_TINT));
    _layout_sheet();
}

void Main::_cancel_reset() {
    if (modal_kind != "reset") return;
    // Also when the sheet was reached from the battle's pause sheet.
    if (_finish_won_stage_first()) return;
    _show_hangar();
}

void Main::_reset_all_progress() {
    if (modal_kind != "reset") return;
    const Progression old_profile = profile;
    const RunRecord old_run = _run_record();

    profile.reset();
    _initialize_run();
    last_build.reset();
    // A new profile starts at the first stage, as a first start does.
    selected_mode = "campaign";
    selected_stage = 1;
    selected_hard = false;
    if (_hangar) _hangar->set_selection(selected_mode, selected_stage, selected_hard);

    // The run file is written only once the new profile is on disk, so a run
    // never outlives the profile it belongs to.
    const bool profile_saved = _save_profile();
    if (profile_saved && _save_run()) {
        _show_hangar();
        return;
    }

    profile = old_profile;
    _restore_run_record(old_run);
    // Only the reset profile can be on disk by now: the old run file was
    // never replaced. It stays wrong until the old profile is written back.
    const bool profile_back = _save_profile() || !profile_saved;
    _save_run();
    _reset_rollback_pending = !profile_back;
    _reset_rollback_retry = SAVE_RETRY_SECONDS;
    paused = true;
    resume_pending = false;
    _show_reset_confirmation();
    notify(std::string(profile_back ? RESET_ROLLED_BACK : RESET_ROLLBACK_PENDING),
           RESET_NOTICE_SECONDS);
}

void Main::_update_reset_rollback(double delta) {
    if (!_reset_rollback_pending) return;
    _reset_rollback_retry = std::max(0.0, _reset_rollback_retry - delta);
    if (_reset_rollback_retry > 0.0) return;
    _reset_rollback_retry = SAVE_RETRY_SECONDS;
    if (_save_profile()) notify(std::string(RESET_ROLLBACK_DONE), NOTICE_SECONDS);
}

// ---- The rules sheet ------------------------------------------------------------------------

void Main::_show_onboarding() {
    _begin_utility("onboarding", "ПЕРВЫЙ ВИТОК", RULES_TEXT);
    _sheet_button("ПОНЯТНО", [this] { _finish_onboarding(); });
    _layout_sheet();
}

void Main::_finish_onboarding() {
    if (modal_kind != "onboarding") return;
    const Progression rollback = profile;
    profile.onboarding_seen = true;
    if (!_save_profile()) {
        profile = rollback;
        notify("Не удалось сохранить обучение. Попробуй ещё раз.", ONBOARDING_NOTICE_SECONDS);
        return;
    }
    // The battle of the launch resumes on the next beat, or its draft opens.
    _close_utility();
    if (_battle_lost()) {
        _show_progression();
        return;
    }
    // The launch's notice, held back while the rules were on screen.
    _notify_launch();
}

}  // namespace zivolo
