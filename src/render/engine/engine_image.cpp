// SPDX-License-Identifier: GPL-3.0-or-later
// Rendering an EngineImage: consecutive colour steps are compiled into cached tables, posterize and
// vignette become pass operations, the comic effect runs as its own kernel, and crops change the
// extent. Also the engine's caches of compiled tables and palettes.
#include "engine_image.h"

#include "color_pass.h"
#include "comic_effect.h"
#include "effects.h"
#include "image_buffers.h"
#include "render/composition/composer_cache.h"

namespace tessivo::engine {

namespace {

// Compiled tables and palettes by the keys of the steps they hold: 12 tables of 1 MB at most.
ComposerCache<std::shared_ptr<const ColorTable>>& tableCache() {
    static ComposerCache<std::shared_ptr<const ColorTable>> cache(12);
    return cache;
}
ComposerCache<std::shared_ptr<const Palette>>& paletteCache() {
    static ComposerCache<std::shared_ptr<const Palette>> cache(8);
    return cache;
}

QString runKey(const std::vector<const Step*>& run) {
    QString key;
    for (const Step* s : run) key += s->key + QLatin1Char(';');
    return key;
}

// A table whose output feeds further operations is held to a tighter tolerance, since later steps
// may amplify its error.
std::shared_ptr<const ColorTable> tableFor(const std::vector<const Step*>& run, bool intermediate) {
    const QString key = runKey(run) + (intermediate ? QStringLiteral("~") : QString());
    if (auto hit = tableCache().find(key)) return *hit;
    auto table = ColorTable::build(run, !intermediate, intermediate ? 0.1f : 0.5f);
    tableCache().insert(key, table);
    return table;
}

std::shared_ptr<const Palette> paletteFor(int levels, const std::vector<const Step*>& run) {
    const QString key = QStringLiteral("posterize(%1);").arg(levels) + runKey(run);
    if (auto hit = paletteCache().find(key)) return *hit;
    auto palette = Palette::build(levels, run);
    paletteCache().insert(key, palette);
    return palette;
}

// Turns a sequence of colour, posterize and vignette steps into the operations of one pass.
std::vector<PassOp> planPass(const std::vector<const Step*>& steps) {
    std::vector<PassOp> ops;
    size_t i = 0;
    auto takeColorRun = [&](std::vector<const Step*>& run) {
        while (i < steps.size() && steps[i]->kind == Step::Kind::color) run.push_back(steps[i++]);
    };
    while (i < steps.size()) {
        const Step* s = steps[i];
        PassOp op;
        if (s->kind == Step::Kind::posterize) {
            ++i;
            std::vector<const Step*> run;
            takeColorRun(run);
            op.kind = PassOp::Kind::palette;
            op.palette = paletteFor(s->levels, run);
        } else if (s->kind == Step::Kind::vignette) {
            ++i;
            op.kind = PassOp::Kind::vignette;
            op.intensity = s->intensity;
            op.radius = std::max(1e-3f, s->radius);
        } else {
            std::vector<const Step*> run;
            takeColorRun(run);
            op.kind = PassOp::Kind::table;
            op.table = tableFor(run, i < steps.size());
        }
        ops.push_back(std::move(op));
    }
    return ops;
}

QImage runPass(const QImage& image, const std::vector<const Step*>& steps) {
    if (steps.empty()) return image;
    const std::vector<PassOp> ops = planPass(steps);
    QImage out = newImage(image.size(), image.format());
    if (out.isNull()) return {};
    runColorPass(image, out, ops);
    return out;
}

}  // namespace

EngineImage EngineImage::fromImage(const QImage& image) {
    EngineImage e;
    if (image.isNull()) return e;
    QImage src = image;
    const QImage::Format f = src.format();
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32)
        src = src.convertToFormat(src.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (src.isNull()) return e;
    e.source_ = src;
    e.extent_ = src.rect();
    return e;
}

EngineImage EngineImage::applying(Step step) const {
    EngineImage e = *this;
    if (e.isNull()) return e;
    e.steps_.push_back(std::move(step));
    return e;
}

EngineImage EngineImage::cropped(const QRect& rect) const {
    EngineImage e = *this;
    if (e.isNull()) return e;
    const QRect r = extent_.intersected(rect);
    if (r == extent_) return e;
    e.steps_.push_back(crop(r));
    e.extent_ = r;
    return e;
}

QImage EngineImage::render(const QRect& rect) const {
    if (isNull()) return {};
    QImage current = source_;
    QRect area = source_.rect();  // extent of `current` in source coordinates
    std::vector<const Step*> pending;
    auto flush = [&] {
        current = runPass(current, pending);
        pending.clear();
    };
    for (const Step& s : steps_) {
        switch (s.kind) {
        case Step::Kind::color:
        case Step::Kind::posterize:
        case Step::Kind::vignette: pending.push_back(&s); break;
        case Step::Kind::comic:
            flush();
            if (current.isNull()) return {};
            current = renderComicEffect(current);
            break;
        case Step::Kind::crop: {
            flush();
            if (current.isNull()) return {};
            const QRect r = s.rect.intersected(area);
            current = current.copy(r.translated(-area.topLeft()));
            area = r;
            break;
        }
        }
    }
    const QRect wanted = rect.intersected(area);
    if (wanted.isEmpty()) return {};
    // A vignette's centre follows the extent of its input, so the last pass then runs on the whole
    // area before cropping; otherwise only the requested pixels go through it.
    const bool positional =
        std::any_of(pending.begin(), pending.end(), [](const Step* s) { return s->kind == Step::Kind::vignette; });
    if (wanted != area && !positional) current = current.copy(wanted.translated(-area.topLeft()));
    flush();
    if (current.isNull()) return {};
    if (wanted != area && positional) current = current.copy(wanted.translated(-area.topLeft()));
    current.setDevicePixelRatio(1.0);
    return current;
}

void clearEngineCaches() {
    tableCache().clear();
    paletteCache().clear();
    releaseImageBuffers();
}

int cachedTableCount() { return tableCache().count(); }

}  // namespace tessivo::engine
