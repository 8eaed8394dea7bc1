// The endless battle that goes on while the game is away. Once an endless
// battle has been launched, the time the game was away (in the background or
// closed) is played on the live battle by an OfflineProgress worker, a 6 ms
// slice a frame, behind a loading sheet; what it earned is added to the run's
// accounts and banked, and a result sheet waits until the player either goes
// back to the battle or ends the run. Summaries of absences that follow one
// another add up until that acknowledgement.
//
// While the worker plays, every save writes the run as it stood at the
// departure (the origin record), so a game closed or killed in the middle of a
// catch-up plays the same absence again at its next start, and only once.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "core/profile/offline_progress.hpp"
#include "core/profile/saturating.hpp"
#include "main/main.hpp"
#include "platform/sdl/label.hpp"
#include "view/battlefield/battlefield.hpp"
#include "view/kit/neon_button.hpp"
#include "view/kit/shared_ui.hpp"
#include "view/kit/ui_symbol.hpp"

namespace zivolo {

namespace {

// A shorter absence is not played: the departure moves to now.
constexpr double MIN_ABSENCE_SECONDS = 2.0;

constexpr std::string_view LOADING_TITLE = "БАШНЯ ДЕРЖАЛА ОБОРОНУ";
constexpr std::string_view LOADING_SUBTITLE = "Рассчитываем бой…";
constexpr std::string_view RESULT_TITLE = "ОБОРОНА ПРОДОЛЖАЛАСЬ";
constexpr std::string_view NO_CHECKPOINT_LINE = "\nУ старого боя нет точки повтора.";
constexpr std::string_view CLAMPED_LINE =
    "\nОтлучка длиннее предела расчёта: учтена лишь её часть.";

// The counts that add up over absences; every other key is the latest one's.
constexpr std::array<std::string_view, 9> SUMMED_KEYS = {
    "waves_completed", "bosses_killed", "kills",   "details", "cores",
    "sparks",          "first_waves",   "retries", "defeats",
};

// What a summary read back from the run file may hold, key by key.
enum class SummaryField { count, seconds, flag, mode, error };

struct SummaryKey {
    std::string_view key;
    SummaryField field;
};

constexpr std::array<SummaryKey, 24> SUMMARY_KEYS = {{
    {"sparks", SummaryField::count},
    {"details", SummaryField::count},
    {"cores", SummaryField::count},
    {"kills", SummaryField::count},
    {"bosses_killed", SummaryField::count},
    {"waves_completed", SummaryField::count},
    {"first_waves", SummaryField::count},
    {"defeated", SummaryField::flag},
    {"stopped_wave", SummaryField::count},
    {"simulated_seconds", SummaryField::seconds},
    {"requested_seconds", SummaryField::seconds},
    {"remaining_seconds", SummaryField::seconds},
    {"choices_made", SummaryField::count},
    {"retries", SummaryField::count},
    {"defeats", SummaryField::count},
    {"skipped_cycles", SummaryField::count},
    {"highest_wave", SummaryField::count},
    {"highest_boss_wave", SummaryField::count},
    {"mode", SummaryField::mode},
    {"campaign_stage", SummaryField::count},
    {"campaign_hard", SummaryField::flag},
    {"campaign_complete", SummaryField::flag},
    {"campaign_reward_stars", SummaryField::count},
    {"error", SummaryField::error},
}};

bool summary_value_ok(SummaryField field, const Value& v) {
    switch (field) {
        case SummaryField::count:
            return v.is_int() && v.as_int() >= 0;
        case SummaryField::seconds: {
            if (!v.is_int() && !v.is_real()) return false;
            const double s = v.as_number();
            return std::isfinite(s) && s >= 0.0;
        }
        case SummaryField::flag:
            return v.is_bool();
        case SummaryField::mode:
            return v.is_text() && (v.as_text() == battle_mode_name(BattleMode::endless) ||
                                   v.as_text() == battle_mode_name(BattleMode::campaign));
        case SummaryField::error:
            return v.is_text() && (v.as_text() == OfflineProgress::ERROR_MISSING_CHECKPOINT ||
                                   v.as_text() == OfflineProgress::ERROR_CHOICE_FAILED);
    }
    return false;
}

int64_t count_of(const Dict& summary, std::string_view key) {
    return summary.get(key).as_int(0);
}

std::string amount_text(int64_t amount, std::string_view unit) {
    char text[64];
    std::snprintf(text, sizeof text, "+%lld\n%.*s", static_cast<long long>(amount),
                  static_cast<int>(unit.size()), unit.data());
    return text;
}

// Currency glyphs (which name the summary's amounts) and the units under the
// amounts, in column order.
struct Currency {
    std::string_view glyph;
    std::string_view unit;
};
constexpr std::array<Currency, 3> CURRENCIES = {{
    {"sparks", "ИСКР"},
    {"details", "ДЕТАЛЕЙ"},
    {"cores", "ЯДЕР"},
}};

constexpr float TITLE_SIZE = 27.0f;
constexpr float SMALLEST_TITLE_SIZE = 18.0f;
constexpr float AMOUNT_SIZE = 25.0f;
constexpr float SMALLEST_AMOUNT_SIZE = 12.0f;
constexpr double GLYPH_EXTENT = 28.0;
constexpr double GLYPH_GAP = 4.0;
constexpr double DETAIL_GAP = 12.0;

}  // namespace

// ---- The endless background rule ----------------------------------------------------------

bool Main::_endless_background_allowed() const {
    return offline_endless_started && battle_started && sim.mode == BattleMode::endless;
}

void Main::_enable_endless_background() {
    if (sim.mode != BattleMode::endless || !battle_started) {
        offline_endless_started = false;
        return;
    }
    // A rule already on keeps its departure.
    if (offline_endless_started) return;
    offline_saved_at = _clocks.unix_time();
    offline_anchor = 0.0;
    offline_endless_started = true;
}

void Main::_reset_offline_state() {
    offline_calculating = false;
    offline_worker.reset();
    offline_origin_record.clear();
    offline_previous_summary.clear();
    offline_summary.clear();
    offline_needs_rewards = false;
    offline_anchor = 0.0;
    offline_saved_at = _clocks.unix_time();
    offline_endless_started = false;
}

// ---- Catching up --------------------------------------------------------------------------

bool Main::_start_offline_catchup(double now) {
    // One absence's resources are banked before the next one is played.
    if (offline_calculating || !_endless_background_allowed() || offline_needs_rewards) {
        return false;
    }
    const double current = now >= 0.0 ? now : _clocks.unix_time();
    if (!std::isfinite(current)) return false;
    // A clock that went backwards counts as no absence at all.
    double seconds = offline_saved_at > 0.0 ? std::max(0.0, current - offline_saved_at) : 0.0;
    offline_anchor = 0.0;
    if (!std::isfinite(seconds) || seconds < MIN_ABSENCE_SECONDS) {
        offline_saved_at = current;
        return false;
    }
    // Beyond the worker's limit only the limit is played; the result says so.
    seconds = std::min(seconds, OfflineProgress::MAX_SECONDS);

    _cancel_slot_press();
    _cancel_pointer();
    ++selection_epoch;
    draft_confirming = false;
    paused = true;
    resume_pending = false;
    accumulator = 0.0;

    RunRecord origin = _run_record();
    origin.set("saved_at", offline_saved_at);
    auto worker = std::make_unique<OfflineProgress>(_clocks);
    // The battle stays paused behind whatever screen is open.
    if (!worker->begin(&sim, seconds, resource_highest_wave, resource_highest_boss,
                       offline_endless_started)) {
        return false;
    }
    offline_origin_record = std::move(origin);
    offline_previous_summary = offline_summary;
    offline_worker = std::move(worker);
    _show_offline_loading();
    return true;
}

bool Main::_advance_offline_catchup(int64_t budget_usec) {
    return !offline_worker || offline_worker->advance(budget_usec);
}

double Main::_offline_simulated_seconds() const {
    return offline_worker ? offline_worker->simulated_seconds : 0.0;
}

void Main::_abandon_offline_catchup() {
    offline_calculating = false;
    offline_worker.reset();
    offline_previous_summary.clear();
    // The run comes back as it stood at the departure, which stays pinned.
    _restore_run_origin();
}

void Main::_finish_offline_catchup() {
    offline_calculating = false;
    offline_origin_record.clear();
    if (!offline_worker) return;
    const Dict gained = offline_worker->summary;
    const double requested = offline_worker->requested_seconds;
    offline_worker.reset();

    const auto grow = [&gained](int64_t& total, std::string_view key) {
        const int64_t gain = std::max<int64_t>(0, count_of(gained, key));
        total = Saturating::add_capped(std::clamp(total, int64_t{0}, Progression::MAX_TOTAL), gain,
                                       Progression::MAX_TOTAL);
    };
    grow(resource_details, "details");
    grow(resource_cores, "cores");
    grow(resource_sparks, "sparks");
    resource_highest_wave = std::max(resource_highest_wave, count_of(gained, "highest_wave"));
    resource_highest_boss = std::max(resource_highest_boss, count_of(gained, "highest_boss_wave"));
    resource_baseline = ResourceRewards::counters(sim);

    Dict summary = gained;
    for (std::string_view key : SUMMED_KEYS) {
        summary.set(
            key, Saturating::add(count_of(gained, key), count_of(offline_previous_summary, key)));
    }
    summary.set("away_seconds",
                requested + offline_previous_summary.get("away_seconds").as_number(0.0));
    offline_summary = std::move(summary);
    offline_previous_summary.clear();

    offline_needs_rewards = true;
    offline_saved_at = _clocks.unix_time();
    offline_anchor = 0.0;

    if (field) field->clear_effects();
    sim.drain_events(_events);
    _events.clear();

    // Rewards that cannot be banked now wait for the acknowledgement, a wave
    // retry or the next start.
    if (_save_run()) _settle_offline_rewards();
    _show_offline_result();
    _update_hud();
}

bool Main::_settle_offline_rewards() {
    if (!offline_needs_rewards) return true;
    if (!_claim_resources()) return false;
    boss_rewards_seen = sim.bosses_killed;
    offline_needs_rewards = false;
    if (sim.game_over) reward_claimed = true;
    return _save_run();
}

// ---- The sheets ----------------------------------------------------------------------------

void Main::_build_offline_widgets() {
    for (size_t i = 0; i < CURRENCIES.size(); ++i) {
        const Currency& c = CURRENCIES[i];
        const Color tint = UISymbol::currency_color(c.glyph);
        _offline_glyphs[i] =
            _sheet->add_child(SharedUI::symbol(std::string(c.glyph), tint, GLYPH_EXTENT));
        _offline_glyphs[i]->hide();
        _offline_amounts[i] = _label(*_sheet, "", AMOUNT_SIZE, INK, true);
        _offline_amounts[i]->set_color(tint);
        _offline_amounts[i]->set_h_align(Align::center);
        _offline_amounts[i]->hide();
    }
    _offline_detail = _label(*_sheet, "", 16.0f, INK, true);
    _offline_detail->hide();
}

void Main::_show_offline_loading() {
    offline_calculating = true;
    if (_hangar_layer) _hangar_layer->hide();
    _close_draft();
    if (_campaign_result_layer) _campaign_result_layer->hide();
    // A lost battle's screen would cover the sheet; the catch-up replays the wave.
    _hide_defeat();
    _open_sheet("offline_loading", LOADING_TITLE, LOADING_SUBTITLE);
    if (field) field->clear_effects();
    _layout_sheet();
}

void Main::_set_sheet_subtitle(std::string text) {
    if (_sheet_subtitle) _sheet_subtitle->set_text(std::move(text));
}

void Main::_show_offline_result() {
    _cancel_pointer();
    _cancel_slot_press();
    if (_hangar_layer) _hangar_layer->hide();
    paused = true;
    resume_pending = false;

    const Dict& s = offline_summary;
    char subtitle[160];
    std::snprintf(subtitle, sizeof subtitle, "Прошло %s · волн: %lld · новых: %lld",
                  _clock(s.get("away_seconds").as_number(0.0)).c_str(),
                  static_cast<long long>(count_of(s, "waves_completed")),
                  static_cast<long long>(count_of(s, "first_waves")));
    _open_sheet("offline_result", RESULT_TITLE, subtitle);
    if (!_offline_detail) return;

    for (size_t i = 0; i < CURRENCIES.size(); ++i) {
        _offline_amounts[i]->set_text(
            amount_text(count_of(s, CURRENCIES[i].glyph), CURRENCIES[i].unit));
    }
    char detail[512];
    std::snprintf(detail, sizeof detail,
                  "Боссов: %lld · повторов: %lld\nВолна: %lld · прочность: %lld%%\n"
                  "Продолжить — вернуться к этому бою.\n"
                  "В мастерскую — завершить забег и забрать награду.",
                  static_cast<long long>(count_of(s, "bosses_killed")),
                  static_cast<long long>(count_of(s, "retries")), static_cast<long long>(sim.wave),
                  static_cast<long long>(_health_percent()));
    std::string text = detail;
    if (s.get("error").as_text() == OfflineProgress::ERROR_MISSING_CHECKPOINT) {
        text += NO_CHECKPOINT_LINE;
    }
    if (s.get("requested_seconds").as_number(0.0) >= OfflineProgress::MAX_SECONDS) {
        text += CLAMPED_LINE;
    }
    _offline_detail->set_text(std::move(text));

    _sheet_button(sim.game_over ? "ИТОГ БОЯ" : "ПРОДОЛЖИТЬ БОЙ",
                  [this] { _continue_offline_result(); });
    _sheet_button("В МАСТЕРСКУЮ", [this] { _dismiss_offline_result(); });
    _layout_sheet();
}

double Main::_layout_offline_widgets(double top, double inner_w, double padding) {
    if (!_offline_detail) return 0.0;
    const bool shown = modal_kind == "offline_result";
    for (size_t i = 0; i < CURRENCIES.size(); ++i) {
        _offline_glyphs[i]->set_visible(shown);
        _offline_amounts[i]->set_visible(shown);
    }
    _offline_detail->set_visible(shown);
    if (!shown) return 0.0;

    // Three equal columns, each amount under its glyph, all in one size: the
    // largest in which every line of every column fits its width.
    const double column = inner_w / static_cast<double>(CURRENCIES.size());
    const auto fits = [&](float size) {
        for (const Label* amount : _offline_amounts) {
            const std::string& text = amount->text();
            for (size_t start = 0; start <= text.size();) {
                const size_t end = std::min(text.find('\n', start), text.size());
                if (_tree.text_width(std::string_view(text).substr(start, end - start), size) >
                    column - 4.0) {
                    return false;
                }
                start = end + 1;
            }
        }
        return true;
    };
    float size = AMOUNT_SIZE;
    while (size > SMALLEST_AMOUNT_SIZE && !fits(size)) size -= 1.0f;
    double amounts_h = 0.0;
    for (Label* amount : _offline_amounts) {
        amount->set_font_size(size);
        amounts_h = std::max(amounts_h, amount->height_for_width(column));
    }
    const double x0 = padding;
    for (size_t i = 0; i < CURRENCIES.size(); ++i) {
        const double x = x0 + column * static_cast<double>(i);
        _offline_glyphs[i]->set_rect(
            {x + (column - GLYPH_EXTENT) / 2.0, top, GLYPH_EXTENT, GLYPH_EXTENT});
        _offline_amounts[i]->set_rect({x, top + GLYPH_EXTENT + GLYPH_GAP, column, amounts_h});
    }
    const double detail_top = top + GLYPH_EXTENT + GLYPH_GAP + amounts_h + DETAIL_GAP;
    const double detail_h = _offline_detail->height_for_width(inner_w);
    _offline_detail->set_rect({padding, detail_top, inner_w, detail_h});
    return detail_top + detail_h - top;
}

void Main::_fit_sheet_title(double inner_w) {
    if (!_sheet_title) return;
    // The catch-up's long titles shrink to the sheet's width; the others keep
    // their size.
    float size = TITLE_SIZE;
    if (modal_kind == "offline_loading" || modal_kind == "offline_result") {
        while (size > SMALLEST_TITLE_SIZE &&
               _tree.text_width(_sheet_title->text(), size) > inner_w) {
            size -= 1.0f;
        }
    }
    _sheet_title->set_font_size(size);
}

// ---- Acknowledging -------------------------------------------------------------------------

bool Main::_acknowledge_offline_result(bool end_run) {
    if (modal_kind != "offline_result" || offline_summary.empty()) return false;
    const RunRecord previous = _run_record();
    const auto roll_back = [&] {
        _restore_run_record(previous);
        _show_offline_result();
        return false;
    };
    const bool banked = offline_needs_rewards ? _settle_offline_rewards() : _claim_resources();
    if (!banked) return roll_back();

    _capture_build();
    offline_summary.clear();
    offline_needs_rewards = false;
    offline_anchor = 0.0;
    offline_saved_at = _clocks.unix_time();
    if (end_run) {
        battle_started = false;
        offline_endless_started = false;
        defeat_presented = true;
        reward_claimed = true;
    } else if (sim.game_over) {
        // The defeat screen follows.
        defeat_presented = false;
    }
    if (!_save_run()) return roll_back();
    return true;
}

void Main::_continue_offline_result() {
    if (!_acknowledge_offline_result(false)) return;
    _clear_modal_buttons();
    if (_modal_layer) _modal_layer->hide();
    modal_kind.clear();
    if (sim.game_over) {
        // Off the sheet first, so that a defeat whose bank fails now is tried
        // again by the frame loop.
        _show_defeat();
        return;
    }
    _forget_draft_key();
    if (_hangar_layer) _hangar_layer->hide();
    _request_resume();
}

void Main::_dismiss_offline_result() {
    if (!_acknowledge_offline_result(true)) return;
    _show_hangar();
    _present_resources();
}

// ---- Reading a summary back ----------------------------------------------------------------

Dict Main::_validated_offline_summary(const Value& value) {
    const Dict* summary = value.dict();
    if (summary == nullptr) return {};
    for (const DictEntry& entry : *summary) {
        if (!entry.key.is_text()) return {};
        const std::string_view key = entry.key.as_text();
        if (key == "away_seconds") {
            if (!summary_value_ok(SummaryField::seconds, entry.value)) return {};
            continue;
        }
        const auto known = std::find_if(SUMMARY_KEYS.begin(), SUMMARY_KEYS.end(),
                                        [&key](const SummaryKey& k) { return k.key == key; });
        if (known == SUMMARY_KEYS.end() || !summary_value_ok(known->field, entry.value)) return {};
    }
    return *summary;
}

}  // namespace zivolo
