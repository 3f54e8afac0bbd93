# How the ground-truth masks in masks/ were made, kept to reproduce or correct them (needs
# python3-opencv): GrabCut at the photo's full size from a hand-set rectangle, hand-drawn scribbles
# and polygons (annotations.json, normalised coordinates), ten iterations, the largest part kept and
# small enclosed holes filled. Every mask was then checked by eye on an overlay (OUT/NAME.overlay.png)
# and the scribbles corrected until the outline followed the subject.
#   python3 derive_masks.py PHOTOS_DIR OUT_DIR [NAME ...]
import cv2, glob, json, os, sys
import numpy as np

here = os.path.dirname(os.path.abspath(__file__))
photos, out = sys.argv[1], sys.argv[2]
only = sys.argv[3:]
os.makedirs(out, exist_ok=True)
for name, a in json.load(open(os.path.join(here, 'annotations.json'))).items():
    if only and name not in only:
        continue
    path = [p for p in glob.glob(os.path.join(photos, name + '.*')) if not p.endswith('.mask.png')][0]
    im = cv2.imread(path)
    h, w = im.shape[:2]
    mask = np.full((h, w), cv2.GC_BGD, np.uint8)
    x0, y0, x1, y1 = a['rect']
    mask[int(y0 * h):int(y1 * h), int(x0 * w):int(x1 * w)] = cv2.GC_PR_FGD

    def draw(lines, value, thickness):
        for line in lines:
            pts = np.array([[int(x * w), int(y * h)] for x, y in line], np.int32)
            if len(pts) == 1:
                cv2.circle(mask, tuple(pts[0]), thickness, value, -1)
            else:
                cv2.polylines(mask, [pts], False, value, thickness)

    draw(a.get('prbg', []), cv2.GC_PR_BGD, max(3, w // 60))
    draw(a.get('bg', []), cv2.GC_BGD, max(3, w // 80))
    for poly in a.get('bgpoly', []):
        cv2.fillPoly(mask, [np.array([[int(x * w), int(y * h)] for x, y in poly], np.int32)], cv2.GC_BGD)
    draw(a.get('fg', []), cv2.GC_FGD, max(3, w // 80))
    bgd, fgd = np.zeros((1, 65)), np.zeros((1, 65))
    cv2.grabCut(im, mask, None, bgd, fgd, 10, cv2.GC_INIT_WITH_MASK)
    m = np.where((mask == cv2.GC_FGD) | (mask == cv2.GC_PR_FGD), 255, 0).astype(np.uint8)
    n, labels, stats, _ = cv2.connectedComponentsWithStats(m, 8)
    if n > 1:
        keep = 1 + np.argsort(-stats[1:, cv2.CC_STAT_AREA])[:1]
        m = np.where(np.isin(labels, keep), 255, 0).astype(np.uint8)
    n, labels, stats, _ = cv2.connectedComponentsWithStats(255 - m, 4)
    for i in range(1, n):
        x, y, ww, hh, area = stats[i]
        if x > 0 and y > 0 and x + ww < w and y + hh < h and area < 0.02 * w * h:
            m[labels == i] = 255
    cv2.imwrite(os.path.join(out, name + '.mask.png'), m)
    overlay = im.copy()
    overlay[m == 0] = (overlay[m == 0] * 0.25).astype(np.uint8)
    contours, _ = cv2.findContours(m, cv2.RETR_EXTERNAL, cv2.CHAIN_APPROX_NONE)
    cv2.drawContours(overlay, contours, -1, (0, 0, 255), 1)
    cv2.imwrite(os.path.join(out, name + '.overlay.png'), overlay)
